#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <set>

#include "duplicates/similar_service.h"
#include "scan_harness.h"
#include "support/picture_files.h"

namespace {

using duplicates::SimilarService;
using duptest::groupNames;
using testsupport::Picture;
using Groups = std::vector<std::vector<std::string>>;

Picture scene(int seed, int width = 180, int height = 160) {
  return testsupport::makeScene(static_cast<uint32_t>(seed), width, height);
}

class SimilarScan : public duptest::ScanFixture {
 protected:
  void SetUp() override {
    ScanFixture::SetUp();
    root = path("pictures");
    std::filesystem::create_directories(root);
    SimilarService::setPath(root);
    SimilarService::setThreshold(3);
  }

  duptest::ScanRecord scan() { return runScan(SimilarService::scan, SimilarService::moduleIndex); }
  std::string at(const std::string& relative) {
    auto full = root + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    return full;
  }
  void png(const std::string& relative, const Picture& p) { ASSERT_TRUE(testsupport::writePng(at(relative), p)); }
  void jpeg(const std::string& relative, const Picture& p, int quality = 90) {
    ASSERT_TRUE(testsupport::writeJpeg(at(relative), p, quality));
  }

  std::string root;
};

TEST_F(SimilarScan, PictureTestLooksAtTheNameAndOneByte) {
  Picture p(4, 4);
  const char* readable[] = {"IMG_1.JPG", "a.jpeg", "b.png", "c.Png", "d.gif", "e.heic", "f.jpg.bak", "i.PNG"};
  for (const char* name : readable) png(name, p);
  write("pictures/g.jpg", "");
  std::filesystem::create_directories(root + "/folder.jpg");
  std::filesystem::create_symlink(root + "/a.jpeg", root + "/link.jpg");
  const struct {
    const char* name;
    bool passes;
  } cases[] = {
      {"IMG_1.JPG", true}, {"a.jpeg", true},  {"b.png", true},      {"i.PNG", true},   {"c.Png", false},
      {"d.gif", false},    {"e.heic", false}, {"f.jpg.bak", true},  {"g.jpg", true},   {"missing.jpg", false},
      {"folder.jpg", false}, {"link.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SimilarService::checkPicture(platform::Url::fileURLWithPath(root + "/" + c.name)), c.passes);
  }
}

TEST_F(SimilarScan, PictureTestFailsWithoutReadPermission) {
  png("h.png", Picture(4, 4));
  const std::string file = root + "/h.png";
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(SimilarService::checkPicturePath(file) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SimilarScan, FindsResizedRecompressedAndBrightenedVariants) {
  for (int seed = 0; seed < 6; ++seed) {
    const std::string s = std::to_string(seed);
    png("originals/o" + s + ".png", scene(seed));
    if (seed < 3) {
      jpeg("variants/o" + s + "-small.jpg", testsupport::resized(scene(seed), 67, 59));
      jpeg("variants/o" + s + "-q40.jpg", scene(seed), 40);
      png("variants/deeper/o" + s + "-bright.png", testsupport::brightened(scene(seed), 30));
    }
  }
  auto record = scan();
  ASSERT_TRUE(record.categories);
  Groups expected;
  for (int seed = 0; seed < 3; ++seed) {
    const std::string s = std::to_string(seed);
    expected.push_back({"originals/o" + s + ".png", "variants/deeper/o" + s + "-bright.png",
                        "variants/o" + s + "-q40.jpg", "variants/o" + s + "-small.jpg"});
  }
  EXPECT_EQ(groupNames(*record.categories, root), expected);
  for (const auto& group : *record.categories) {
    EXPECT_EQ(group.description, std::to_string(group.files.size()) + " Item Files");
    EXPECT_EQ(group.type, "Picture");
    EXPECT_EQ(group.title, group.files[0]->name);
    int64_t others = 0;
    for (size_t i = 1; i < group.files.size(); ++i) {
      EXPECT_EQ(group.files[i]->findex, static_cast<int64_t>(i));
      EXPECT_LT(group.files[i]->url.path(), i + 1 < group.files.size() ? group.files[i + 1]->url.path() : "~");
      others += group.files[i]->size;
    }
    EXPECT_EQ(group.size, others);  // the anchor is not counted
  }
}

TEST_F(SimilarScan, NoPictureStandsInTwoGroups) {
  // A chain of brightening steps: neighbours are close, the ends are not.
  // Each step moves one patch of row 0 past its left neighbour, one more bit.
  Picture picture = scene(42);
  for (int step = 0; step < 8; ++step) {
    png("chain" + std::to_string(step) + ".png", picture);
    const int x0 = (step + 1) * 20;
    for (int y = 0; y < 20; ++y)
      for (int x = x0; x < x0 + 20; ++x) picture.set(x, y, step % 2 ? 0 : 250, 0, 0);
  }
  auto record = scan();
  ASSERT_TRUE(record.categories);
  std::set<std::string> seen;
  for (const auto& group : *record.categories)
    for (const auto& file : group.files) EXPECT_TRUE(seen.insert(file->url.path()).second) << file->url.path();
}

TEST_F(SimilarScan, SkipsBackListNamesHiddenItemsAndPackagesContents) {
  const Picture same = scene(7);
  png("keep/a.png", same);
  png("b.png", same);
  png("Pictures.app/c.png", same);
  png("My Applications/d.png", same);
  png("com.apple.photo.jpg", same);
  png(".hidden/e.png", same);
  png("keep/.f.png", same);
  png("keep/Lib.framework/g.png", same);
  png("keep/Bundle.bundle/h.png", same);  // a package below a listed folder is not entered
  auto record = scan();
  EXPECT_EQ(groupNames(*record.categories, root), (Groups{{"b.png", "keep/a.png"}}));
}

TEST_F(SimilarScan, IncrementsAddUpToExactlyOne) {
  // A folder, a picture and a text file: three shares of 0.2, one at the
  // hand-over, and the rest at publication.
  png("folder/x.png", scene(1));
  png("y.png", scene(2));
  write("pictures/notes.txt", "text");
  auto record = scan();
  ASSERT_EQ(record.percents.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record.percents[i], 0.2f);
  EXPECT_FLOAT_EQ(record.percents[4], 0.2f);
  EXPECT_EQ(record.percentSum(), 1.0f);
  EXPECT_EQ(record.doneCount, 1);
  EXPECT_TRUE(record.sawText("Analyzing Data"));
  EXPECT_TRUE(record.sawText("Organize Data"));
  EXPECT_EQ(record.texts.back(), "Scan Done");
}

TEST_F(SimilarScan, NothingFoundPublishesThePlaceholderAlone) {
  for (const char* folder : {"pictures", "no-such-folder"}) {
    SCOPED_TRACE(folder);
    SimilarService::setPath(path(folder));
    auto record = scan();
    ASSERT_TRUE(record.categories);
    ASSERT_EQ(record.categories->size(), 1u);
    EXPECT_EQ(record.categories->front().title, SimilarService::emptyCateName);
    EXPECT_EQ(record.percentSum(), 1.0f);
  }
}

TEST_F(SimilarScan, ThumbnailsInThePicturesFolderOnlyJoinGroups) {
  const std::string pictures = system.home().string() + "/Pictures";
  SimilarService::setPath(pictures);
  std::filesystem::create_directories(pictures + "/lib");
  ASSERT_TRUE(testsupport::writePng(pictures + "/lib/a-thumb.png", scene(3)));
  ASSERT_TRUE(testsupport::writePng(pictures + "/lib/b-thumb.png", scene(3)));
  auto record = scan();
  ASSERT_EQ(record.categories->size(), 1u);
  EXPECT_EQ(record.categories->front().title, SimilarService::emptyCateName);

  ASSERT_TRUE(testsupport::writePng(pictures + "/lib/c.png", scene(3)));
  record = scan();
  EXPECT_EQ(groupNames(*record.categories, pictures), (Groups{{"lib/a-thumb.png", "lib/b-thumb.png", "lib/c.png"}}));
}

TEST(SimilarSettings, DefaultsAreTheHomeFoldersDesktopAndThreshold3) {
  testsupport::FakeSystem system;
  SimilarService::setPath("/elsewhere");
  SimilarService::setThreshold(9);
  SimilarService::resetSettingsForTesting();
  EXPECT_EQ(SimilarService::path(), system.home().string() + "/Desktop");
  EXPECT_EQ(SimilarService::threshold(), 3);
}

}  // namespace
