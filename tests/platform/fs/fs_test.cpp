#include "platform/fs/fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using testsupport::TempDir;

// A small tree with every kind of entry the walks treat specially:
//   a.txt (10)  .hidden (5)  sub/b.jpg (7)  sub/deep/c.mp3 (3)
//   Tool.app/Contents/bin (100)  .cache/x (1)  link-dir -> outside/  link-file -> a.txt
class FsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.makeDir("root").string();
    dir.writeFile("root/a.txt", std::string(10, 'a'));
    dir.writeFile("root/.hidden", std::string(5, 'h'));
    dir.writeFile("root/sub/b.jpg", std::string(7, 'b'));
    dir.writeFile("root/sub/deep/c.mp3", std::string(3, 'c'));
    dir.writeFile("root/Tool.app/Contents/bin", std::string(100, 'x'));
    dir.writeFile("root/.cache/x", "1");
    dir.writeFile("outside/secret", std::string(1000, 's'));
    stdfs::create_directory_symlink(dir.path() / "outside", dir.path() / "root/link-dir");
    stdfs::create_symlink(dir.path() / "root/a.txt", dir.path() / "root/link-file");
  }

  // Relative path -> level of everything the walk delivers.
  std::map<std::string, int> walk(fs::EnumerationOptions options) const {
    std::map<std::string, int> seen;
    fs::Enumerator e(root, options);
    EXPECT_TRUE(e.isOpen());
    while (e.next()) seen[e.path().substr(root.size() + 1)] = e.level();
    return seen;
  }

  TempDir dir;
  std::string root;
};

TEST_F(FsTree, EntryValuesDescribeTheEntryItselfNeverALinkTarget) {
  struct Row {
    std::string name;
    std::optional<int64_t> size;
    bool regular, directory, package, hidden, symlink;
    std::string_view type;
  };
  const std::vector<Row> rows = {
      {"a.txt", 10, true, false, false, false, false, "public.plain-text"},
      {".hidden", 5, true, false, false, true, false, "public.data"},
      {"sub", std::nullopt, false, true, false, false, false, "public.folder"},
      {"Tool.app", std::nullopt, false, true, true, false, false, "com.apple.application-bundle"},
      {"link-dir", {}, false, false, false, false, true, "public.symlink"},
      {"link-file", {}, false, false, false, false, true, "public.symlink"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto entry = fs::entryAt(root + "/" + row.name);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, row.name);
    EXPECT_EQ(entry->path, root + "/" + row.name);
    if (row.symlink)
      EXPECT_EQ(entry->fileSize, static_cast<int64_t>(stdfs::read_symlink(entry->path).string().size()));
    else
      EXPECT_EQ(entry->fileSize, row.size);
    EXPECT_EQ(entry->isRegularFile, row.regular);
    EXPECT_EQ(entry->isDirectory, row.directory);
    EXPECT_EQ(entry->isPackage, row.package);
    EXPECT_EQ(entry->isHidden, row.hidden);
    EXPECT_EQ(entry->isSymbolicLink, row.symlink);
    EXPECT_EQ(entry->typeIdentifier(), row.type);
    EXPECT_FALSE(entry->customIcon());
    EXPECT_FALSE(entry->effectiveIcon().empty());
  }
}

TEST_F(FsTree, EntryCarriesModificationDateAndFileUrl) {
  auto when = stdfs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  stdfs::last_write_time(root + "/a.txt", when);
  auto entry = fs::entryAt(root + "/a.txt");
  ASSERT_TRUE(entry);
  auto expected = std::chrono::file_clock::to_sys(when);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(entry->contentModificationDate.time_since_epoch()),
            std::chrono::duration_cast<std::chrono::microseconds>(expected.time_since_epoch()));
  EXPECT_EQ(entry->url().absoluteString(), "file://" + root + "/a.txt");

  // A timestamp past what the clock holds (year 2286) is clamped, not overflowed.
  const struct timespec farFuture[2] = {{10'000'000'000LL, 0}, {10'000'000'000LL, 0}};
  struct stat st {};
  if (utimensat(AT_FDCWD, (root + "/a.txt").c_str(), farFuture, AT_SYMLINK_NOFOLLOW) == 0 &&
      lstat((root + "/a.txt").c_str(), &st) == 0 && st.st_mtim.tv_sec == 10'000'000'000LL) {
    EXPECT_EQ(fs::entryAt(root + "/a.txt")->contentModificationDate, platform::Date::max());
  }
  EXPECT_EQ(fs::entryAt(root + "/sub/")->url().absoluteString(), "file://" + root + "/sub/");
}

TEST_F(FsTree, NonUtf8NamesRoundTripThroughTheUrl) {
  const std::string name = "caf\xE9 \xFF.txt";
  dir.writeFile("root/" + name, "12");
  fs::Enumerator e(root, {.skipsSubdirectoryDescendants = true});
  bool found = false;
  while (e.next()) {
    if (e.entry()->name != name) continue;
    found = true;
    EXPECT_EQ(e.entry()->fileSize, 2);
    EXPECT_EQ(e.url().path(), root + "/" + name);
  }
  EXPECT_TRUE(found);
}

TEST_F(FsTree, OptionsChooseWhatIsDeliveredAndEntered) {
  struct Case {
    const char* label;
    fs::EnumerationOptions options;
    std::map<std::string, int> expected;
  };
  const std::map<std::string, int> topLevel = {{"a.txt", 1},    {".hidden", 1},   {"sub", 1},      {"Tool.app", 1},
                                               {".cache", 1},   {"link-dir", 1},  {"link-file", 1}};
  auto with = [](std::map<std::string, int> base, std::map<std::string, int> more) {
    base.insert(more.begin(), more.end());
    return base;
  };
  const std::map<std::string, int> below = {{"sub/b.jpg", 2}, {"sub/deep", 2}, {"sub/deep/c.mp3", 3}};
  const std::map<std::string, int> packageInside = {{"Tool.app/Contents", 2}, {"Tool.app/Contents/bin", 3}};
  const std::vector<Case> cases = {
      {"everything (links never entered)", {},
       with(with(with(topLevel, below), packageInside), {{".cache/x", 2}})},
      {"no package contents", {.skipsPackageDescendants = true}, with(with(topLevel, below), {{".cache/x", 2}})},
      {"direct entries only", {.skipsSubdirectoryDescendants = true}, topLevel},
      {"no hidden entries",
       {.skipsPackageDescendants = true, .skipsHiddenFiles = true},
       {{"a.txt", 1}, {"sub", 1}, {"Tool.app", 1}, {"link-dir", 1}, {"link-file", 1}, {"sub/b.jpg", 2},
        {"sub/deep", 2}, {"sub/deep/c.mp3", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(walk(c.options), c.expected);
  }
}

TEST_F(FsTree, FoldersComeBeforeTheirContentsAndSkipDescendantsPrunes) {
  std::vector<std::string> order;
  fs::Enumerator e(root, {.skipsHiddenFiles = true});
  while (e.next()) {
    std::string rel = e.path().substr(root.size() + 1);
    order.push_back(rel);
    if (rel == "Tool.app") e.skipDescendants();
  }
  auto pos = [&](const std::string& rel) { return std::find(order.begin(), order.end(), rel) - order.begin(); };
  EXPECT_LT(pos("sub"), pos("sub/deep"));
  EXPECT_LT(pos("sub/deep"), pos("sub/deep/c.mp3"));
  EXPECT_EQ(std::count(order.begin(), order.end(), "Tool.app/Contents"), 0);
  // Depth first: nothing outside "sub" sits between it and its last descendant.
  for (auto i = pos("sub"); i <= pos("sub/deep/c.mp3"); ++i) EXPECT_EQ(order[i].rfind("sub", 0), 0u) << order[i];
}

TEST_F(FsTree, RootThatIsMissingAFileOrALinkDoesNotOpen) {
  for (const std::string& path : {root + "/missing", root + "/a.txt", root + "/link-dir", std::string()}) {
    SCOPED_TRACE(path);
    fs::Enumerator e(path);
    EXPECT_FALSE(e.isOpen());
    EXPECT_FALSE(e.next());
  }
  fs::Enumerator trailing(root + "/sub/");
  ASSERT_TRUE(trailing.isOpen());
  ASSERT_TRUE(trailing.next());
  EXPECT_EQ(trailing.path().rfind(root + "/sub/", 0), 0u);
  EXPECT_EQ(trailing.path().find("//"), std::string::npos);
}

TEST_F(FsTree, ExistenceTestsDoNotFollowLinks) {
  stdfs::create_symlink(dir.path() / "nowhere", dir.path() / "root/dangling");
  struct Row {
    std::string rel;
    bool exists, directory;
  };
  for (const Row& row : std::vector<Row>{{"a.txt", true, false},
                                         {"sub", true, true},
                                         {"Tool.app", true, true},
                                         {"link-dir", true, false},
                                         {"dangling", true, false},
                                         {"missing", false, false}}) {
    SCOPED_TRACE(row.rel);
    bool isDirectory = true;
    EXPECT_EQ(fs::fileExists(root + "/" + row.rel), row.exists);
    EXPECT_EQ(fs::fileExists(root + "/" + row.rel, isDirectory), row.exists);
    EXPECT_EQ(isDirectory, row.directory);
  }
  EXPECT_FALSE(fs::entryAt(root + "/missing"));
}

TEST_F(FsTree, ContentsOfDirectoryListsOneLevel) {
  auto visible = fs::contentsOfDirectory(root, /*skipsHiddenFiles=*/true);
  ASSERT_TRUE(visible);
  std::set<std::string> names;
  for (const auto& entry : *visible) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "sub", "Tool.app", "link-dir", "link-file"}));
  EXPECT_EQ(fs::contentsOfDirectory(root)->size(), 7u);
  EXPECT_FALSE(fs::contentsOfDirectory(root + "/missing"));
  EXPECT_TRUE(fs::contentsOfDirectory(root + "/sub/deep/c.mp3") == std::nullopt);
}

}  // namespace
