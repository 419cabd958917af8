/*
 * Runs whole duplicate scans over scratch trees and checks what they report: groups, progress
 * increments, texts and the single end. A test writes files below root, adjusts the service's path
 * and minimum size if needed, and then scans. The settings belong to the service, not to the
 * fixture, so they outlive a test and are set afresh before each one. filterFile afterwards reads
 * the result that the last scan left in the service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "duplicates/duplicate_service.h"
#include "platform/fs/type_identifier.h"
#include "platform/fs/url.h"
#include "scan_harness.h"

namespace {

using duplicates::DuplicateKind;
using duplicates::DuplicateService;
using duptest::groupNames;
using Groups = std::vector<std::vector<std::string>>;

class DuplicateScan : public duptest::ScanFixture {
 protected:
  void SetUp() override {
    ScanFixture::SetUp();
    root = path("scan");
    std::filesystem::create_directories(root);
    DuplicateService::setPath(root);
    DuplicateService::setSize(0);
  }

  duptest::ScanRecord scan() { return runScan(DuplicateService::scan, DuplicateService::moduleIndex); }
  // Names come back relative to root and in ascending order, unlike the groups themselves, which
  // list the greatest URL first. A scan that handed over no categories looks like one without
  // groups here, so tests that care about the difference read the record.
  Groups scanGroups() {
    auto record = scan();
    EXPECT_EQ(record.doneCount, 1);
    return record.categories ? groupNames(*record.categories, root) : Groups{};
  }
  void put(const std::string& relative, const std::string& content) { write("scan/" + relative, content); }

  std::string root;
};

TEST_F(DuplicateScan, SizeLimitIsStrictlyAboveTheSettingInKibibytes) {
  const struct {
    const char* name;
    int64_t setting;
    size_t bytes;
    bool grouped;
  } cases[] = {
      {"empty files never qualify", 0, 0, false},
      {"one byte qualifies with no minimum", 0, 1, true},
      {"exactly 1024 bytes is not above 1 KiB", 1, 1024, false},
      {"1025 bytes is", 1, 1025, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the files of the previous case, which would otherwise join the groups of this one.
    std::filesystem::remove_all(root);
    put("a", std::string(c.bytes, 'x'));
    put("sub/b", std::string(c.bytes, 'x'));
    // The setting is multiplied by 1024 and the size must be greater: with 1, 1024 bytes stay out
    // and 1025 get in. With 0 the limit is 0 bytes, which still shuts out empty files.
    DuplicateService::setSize(c.setting);
    EXPECT_EQ(scanGroups(), (c.grouped ? Groups{{"a", "sub/b"}} : Groups{}));
  }
}

TEST_F(DuplicateScan, SkipsBackListNamesAndHiddenItemsWithAllTheyHold) {
  // A listed word counts anywhere in a name, but only in its exact case: "My Applications" is
  // skipped while "applications" is walked. A skipped folder takes everything below it along,
  // however deep.
  const struct {
    const char* relative;
    bool walked;
  } cases[] = {
      {"com.apple.dock.plist", false},
      {"My Applications/copy", false},
      {"deep/Tool.framework/copy", false},
      {"deep/Project.xcassets/inner/copy", false},
      {".hidden", false},
      {"deep/.hidden-folder/copy", false},
      {"deep/.hidden-file", false},
      {"Apps/copy", true},
      {"applications/copy", true},
      {"deep/er/still/copy", true},
  };
  int n = 0;
  Groups expected;
  for (const auto& c : cases) {
    // The number keeps the cases from grouping with one another. Each has a twin in a plain
    // folder, so a walked item makes a group of two and a skipped one leaves its twin alone, which
    // gives no group.
    const std::string content = "content of case " + std::to_string(n);
    const std::string twin = "plain/twin" + std::to_string(n++);
    put(twin, content);
    put(c.relative, content);
    // The item goes before its twin because names within a group are compared in ascending order,
    // and each walked path here sorts before "plain".
    if (c.walked) expected.push_back({c.relative, twin});
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(scanGroups(), expected);
}

TEST_F(DuplicateScan, GroupsOnlyEqualContentAndSkipsWhatCannotBeRead) {
  put("same1", "identical");
  put("dir/same2", "identical");
  put("dir/deeper/same3", "identical");
  // "identical" has nine characters as well, so all five files share one size and only their
  // content separates them.
  put("twinA", "abcdefgh1");  // same size as "identical", other content
  put("twinB", "abcdefgh2");
  put("alone", "a size no one else has");
  // If the link were followed or counted, a fourth name would appear in the group.
  std::filesystem::create_symlink(root + "/same1", root + "/link-to-same1");
  EXPECT_EQ(scanGroups(), (Groups{{"dir/deeper/same3", "dir/same2", "same1"}}));
}

TEST_F(DuplicateScan, GroupHoldsCopiesGreatestUrlFirstWithTheSizeOfOneCopy) {
  put("a.txt", "twelve bytes");
  put("b.txt", "twelve bytes");
  auto record = scan();
  ASSERT_TRUE(record.categories);
  ASSERT_EQ(record.categories->size(), 1u);
  const auto& group = record.categories->front();
  // The URL of b.txt sorts above that of a.txt, so it comes first and lends the group its title.
  // findex then numbers the files in that same order.
  EXPECT_EQ(group.title, "b.txt");
  EXPECT_EQ(group.description, "2 Item Files");
  // The content is 12 bytes long, and two copies do not make it 24.
  EXPECT_EQ(group.size, 12);
  EXPECT_EQ(group.type, platform::typeIdentifierForFileExtension("txt"));
  EXPECT_EQ(group.state, 0);
  EXPECT_EQ(group.finder, 0);
  EXPECT_EQ(group.url.url, "");
  ASSERT_EQ(group.files.size(), 2u);
  EXPECT_EQ(group.files[0]->name, "b.txt");
  EXPECT_EQ(group.files[0]->findex, 0);
  EXPECT_EQ(group.files[1]->name, "a.txt");
  EXPECT_EQ(group.files[1]->findex, 1);
  EXPECT_EQ(group.files[1]->url, platform::Url::fileURLWithPath(root + "/a.txt"));
  for (const auto& file : group.files) {
    EXPECT_EQ(file->checked, 0);
    EXPECT_EQ(file->size, 12);
    EXPECT_FALSE(file->isFolder);
  }
}

TEST_F(DuplicateScan, IncrementsAddUpToExactlyOne) {
  // One share is 1 / (n + 2), where n counts the entries directly inside the folder, not those
  // further down. For a, b and c/d, n is 3 and a share 0.2: three for the entries, one more, and
  // the remainder. With "small" and "folder", n is 2 and a share 0.25, and what "small" does not
  // use ends up in the last increment, 0.5. A missing folder has n = 0 and gives two halves.
  const struct {
    const char* name;
    std::vector<std::string> files;
    int64_t setting;
    std::vector<float> expected;
  } cases[] = {
      // A folder, and a small file under the minimum that gets no share.
      {"folder and small file", {"small", "folder/x"}, 1, {0.25f, 0.25f, 0.5f}},
      {"missing folder", {}, 0, {0.5f, 0.5f}},
      {"three qualifying items", {"a", "b", "c/d"}, 0, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
      {"one folder", {"f/a", "f/b"}, 0, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root);
    // Each file holds its own name, so no two are equal and the scan must end with a list that is
    // present but empty.
    for (const auto& f : c.files) put(f, f);  // all different
    DuplicateService::setSize(c.setting);
    auto record = scan();
    // The last is the remainder, whose float rounding may differ.
    ASSERT_EQ(record.percents.size(), c.expected.size());
    for (size_t i = 0; i + 1 < c.expected.size(); ++i) EXPECT_EQ(record.percents[i], c.expected[i]);
    EXPECT_FLOAT_EQ(record.percents.back(), c.expected.back());
    // Compared exactly, since progress has to end at 1 and not just short of it, even with shares
    // such as 1/3 that a float cannot hold.
    EXPECT_EQ(record.percentSum(), 1.0f);
    EXPECT_TRUE(record.sawText("Analyzing Data"));
    EXPECT_TRUE(record.sawText("Collating data"));
    ASSERT_TRUE(record.categories);
    EXPECT_TRUE(record.categories->empty());
  }
}

TEST_F(DuplicateScan, SharesOfLargeTreesStillAddUpToOne) {
  // i % 5 gives five contents of equal length, so all 97 files land in one size bucket and split
  // into five groups there.
  for (int i = 0; i < 97; ++i) put("item" + std::to_string(i), "v" + std::to_string(i % 5));
  auto record = scan();
  // One increment for each of the 97 files, plus the two that follow the walk.
  EXPECT_EQ(record.percents.size(), 99u);
  EXPECT_EQ(record.percentSum(), 1.0f);
  EXPECT_EQ(record.categories->size(), 5u);
}

TEST_F(DuplicateScan, SettingsMayChangeWhileAScanRuns) {
  put("a", "same");
  put("b", "same");
  std::atomic<bool> stop{false};
  platform::dispatch::Group writer;
  // The folder is captured by value, so the writer never touches the fixture's root. stop is
  // captured by reference, so the writer must have finished before this test returns.
  writer.async(platform::dispatch::globalQueue(), [&stop, folder = root] {
    for (int i = 0; !stop; ++i) {
      // A minimum of 1000 KiB shuts out both files and 0 lets both in. Which one the scan sees is
      // a matter of timing, so the groups are not checked, only that it ends once and its
      // increments add up to 1.
      DuplicateService::setSize(i % 2 ? 1000 : 0);
      DuplicateService::setPath(folder);
    }
  });
  auto record = scan();
  // Must come before the wait, as the writer loops until it sees the flag.
  stop = true;
  writer.wait();
  EXPECT_EQ(record.doneCount, 1);
  EXPECT_EQ(record.percentSum(), 1.0f);
}

TEST_F(DuplicateScan, FilterFileGivesTheGroupsOfOneKindOrThePlaceholder) {
  // No scan has run in this test yet, and still each kind gives one group, the placeholder, rather
  // than an empty list.
  for (auto kind : {DuplicateKind::video, DuplicateKind::music, DuplicateKind::image, DuplicateKind::documents,
                    DuplicateKind::other}) {
    auto groups = DuplicateService::filterFile(kind);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].title, DuplicateService::emptyCateName);
  }
  // The contents are plain text: the kind follows from the extension, not from what the file
  // holds.
  put("p1.jpg", "jpeg bytes");
  put("p2.jpg", "jpeg bytes");
  put("s1.mp3", "mp3 bytes");
  put("s2.mp3", "mp3 bytes");
  put("n1.txt", "text");
  put("n2.txt", "text");
  scan();
  // Asks the service afresh on each call, which is why the record returned by the scan above can
  // be dropped.
  auto names = [&](DuplicateKind kind) { return groupNames(DuplicateService::filterFile(kind), root); };
  EXPECT_EQ(names(DuplicateKind::image), (Groups{{"p1.jpg", "p2.jpg"}}));
  EXPECT_EQ(names(DuplicateKind::music), (Groups{{"s1.mp3", "s2.mp3"}}));
  EXPECT_EQ(names(DuplicateKind::other), (Groups{{"n1.txt", "n2.txt"}}));
  // The scan did find groups, but none of this kind, and that gives the placeholder as well.
  EXPECT_EQ(DuplicateService::filterFile(DuplicateKind::video).front().title, DuplicateService::emptyCateName);
}

TEST(DuplicateSettings, DefaultsAreTheHomeFoldersDocumentsAndNoMinimum) {
  testsupport::FakeSystem system;
  // Other values go in first, so the checks below can pass only if the reset really puts the
  // defaults back.
  DuplicateService::setPath("/elsewhere");
  DuplicateService::setSize(7);
  DuplicateService::resetSettingsForTesting();
  EXPECT_EQ(DuplicateService::path(), system.home().string() + "/Documents");
  EXPECT_EQ(DuplicateService::size(), 0);
}

}  // namespace
