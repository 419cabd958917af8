#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/folder_info.h"
#include "model/parameterised_walk.h"
#include "platform/core/dispatch.h"
#include "support/temp_dir.h"

namespace {

using namespace model;
namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using testsupport::TempDir;

// What one walk sent to the main queue.
struct Reports {
  std::vector<std::pair<std::string, int64_t>> progress;
  std::vector<float> percents;

  FolderInfo::ProgressHandler onProgress() {
    return [this](const std::string& text, int64_t bytes) { progress.emplace_back(text, bytes); };
  }
  FolderInfo::PercentHandler onPercent() {
    return [this](float fraction) { percents.push_back(fraction); };
  }
  // Added up in order, as a page adds its increments.
  float percentSum() const {
    float sum = 0;
    for (float p : percents) sum += p;
    return sum;
  }
  int64_t progressBytes() const {
    int64_t sum = 0;
    for (const auto& [text, bytes] : progress) sum += bytes;
    return sum;
  }
};

FolderUrl location(const stdfs::path& path, int64_t checked = kUnchecked) {
  return FolderUrl{.url = platform::Url::fileURLWithPath(path.string()).absoluteString(), .type = "Folder",
                   .checked = checked};
}

std::map<std::string, FolderInfoPtr> byName(const std::vector<FolderInfoPtr>& nodes) {
  std::map<std::string, FolderInfoPtr> out;
  for (const auto& node : nodes) out[node->name] = node;
  return out;
}

std::set<std::string> names(const std::vector<FolderInfoPtr>& nodes) {
  std::set<std::string> out;
  for (const auto& node : nodes) out.insert(node->name);
  return out;
}

void expectFindexRunsInOrder(const std::vector<FolderInfoPtr>& nodes) {
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->findex, static_cast<int64_t>(i));
}

// Runs `body` in a child process that cannot bypass permissions: as root the
// child drops to uid/gid 65534 first. Returns what the body returned, or
// nullopt when permissions cannot be made to bite here.
std::optional<std::string> runUnprivileged(const std::function<std::string()>& body) {
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::string out = body();
    std::fflush(stdout);
    for (size_t done = 0; done < out.size();) {
      ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out == "SKIP") return std::nullopt;
  return out;
}

class Walkers : public ::testing::Test {
 protected:
  void TearDown() override { platform::dispatch::drainMain(); }
  void drain() { platform::dispatch::drainMain(); }
  TempDir dir;
};

// ---- keys ----

TEST(KeysToRead, ElevenKeysInTheirFixedOrder) {
  using K = fs::ResourceKey;
  const std::vector<K> expected = {K::localizedName,  K::path,        K::fileSize,  K::customIcon,
                                   K::effectiveIcon,  K::isRegularFile, K::typeIdentifier,
                                   K::contentModificationDate, K::isDirectory, K::isPackage, K::isHidden};
  EXPECT_EQ(FolderInfo::keysToRead(), expected);
  EXPECT_EQ(&FolderInfo::keysToRead(), &FolderInfo::keysToRead());
}

// ---- location walks ----

TEST_F(Walkers, MissingLocationGivesNoNodeNoLineNoReport) {
  Reports r;
  testing::internal::CaptureStdout();
  EXPECT_EQ(FolderInfo::folderInfo(location(dir.path() / "missing"), true, r.onProgress()), nullptr);
  EXPECT_EQ(FolderInfo::folderInfo(FolderUrl{.url = "not a url"}, true, r.onProgress()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  drain();
  EXPECT_TRUE(r.progress.empty());
}

TEST_F(Walkers, FileLocationIsALeafWithItsSizeWhateverIncludeChildrenSays) {
  auto file = dir.writeFile("report.pdf", std::string(42, 'p'));
  for (bool includeChildren : {true, false}) {
    Reports r;
    auto node = FolderInfo::folderInfo(location(file, kChecked), includeChildren, r.onProgress());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->size, 42);
    EXPECT_EQ(node->name, "report.pdf");
    EXPECT_FALSE(node->isFolder);
    EXPECT_TRUE(node->children.empty());
    EXPECT_EQ(node->findex, 0);
    EXPECT_EQ(node->checked, kChecked);
    EXPECT_EQ(node->url.absoluteString(), location(file).url);
    drain();
    EXPECT_EQ(r.progress, (std::vector<std::pair<std::string, int64_t>>{{file.string(), 42}}));
  }
}

TEST_F(Walkers, FolderLocationListsDirectEntriesAndReportsOnce) {
  dir.writeFile("loc/ten", std::string(10, 'x'));
  dir.writeFile("loc/.five", std::string(5, 'x'));
  dir.writeFile("loc/sub/seven", std::string(7, 'x'));
  Reports r;
  auto node = FolderInfo::folderInfo(location(dir.path() / "loc", kPartlyChecked), true, r.onProgress());
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->isFolder);
  EXPECT_EQ(node->size, 22);
  ASSERT_EQ(node->children.size(), 3u);
  expectFindexRunsInOrder(node->children);
  auto entries = byName(node->children);
  EXPECT_EQ(entries["ten"]->size, 10);
  EXPECT_EQ(entries[".five"]->size, 5);
  EXPECT_TRUE(entries[".five"]->hidden);
  EXPECT_EQ(entries["sub"]->size, 7);
  EXPECT_TRUE(entries["sub"]->isFolder);
  EXPECT_EQ(entries["sub"]->url.absoluteString(), "file://" + (dir.path() / "loc/sub/").string());
  for (const auto& child : node->children) {
    EXPECT_TRUE(child->children.empty());
    EXPECT_EQ(child->checked, kPartlyChecked);
  }
  drain();
  EXPECT_EQ(r.progress, (std::vector<std::pair<std::string, int64_t>>{{(dir.path() / "loc").string(), 22}}));
}

TEST_F(Walkers, FolderLocationWithoutChildrenOrContentHasSizeZero) {
  dir.writeFile("full/a", "abc");
  dir.makeDir("empty");
  struct Case {
    const char* folder;
    bool includeChildren;
  };
  for (const Case& c : {Case{"full", false}, Case{"empty", true}}) {
    SCOPED_TRACE(c.folder);
    Reports r;
    auto node = FolderInfo::folderInfo(location(dir.path() / c.folder), c.includeChildren, r.onProgress());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->size, 0);
    EXPECT_TRUE(node->children.empty());
    drain();
    ASSERT_EQ(r.progress.size(), 1u);
    EXPECT_EQ(r.progress[0].second, 0);
  }
}

TEST_F(Walkers, PackagesCountTheirContentsAndLinksAreNotFollowed) {
  dir.writeFile("loc/Viewer.app/Contents/MacOS/viewer", std::string(100, 'v'));
  dir.writeFile("elsewhere/big", std::string(5000, 'b'));
  stdfs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "loc/shortcut");
  auto node = FolderInfo::folderInfo(location(dir.path() / "loc"));
  ASSERT_TRUE(node);
  auto entries = byName(node->children);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries["Viewer.app"]->isPackage);
  EXPECT_EQ(entries["Viewer.app"]->size, 100);
  EXPECT_FALSE(entries["shortcut"]->isFolder);
  EXPECT_LT(entries["shortcut"]->size, 5000);
  EXPECT_EQ(node->size, 100 + entries["shortcut"]->size);
}

TEST_F(Walkers, FolderSizeSumsFileSizesBelowAFolderOnly) {
  dir.writeFile("onlyPackage/Lib.framework/a", std::string(60, 'a'));
  dir.writeFile("onlyPackage/Lib.framework/.b", std::string(40, 'b'));
  dir.makeDir("empty");
  auto file = dir.writeFile("plain", "123");
  stdfs::create_directory_symlink(dir.path() / "onlyPackage", dir.path() / "link");
  struct Row {
    stdfs::path path;
    int64_t size;
  };
  for (const Row& row : std::vector<Row>{{dir.path() / "onlyPackage", 100},
                                         {dir.path() / "empty", 0},
                                         {file, 0},
                                         {dir.path() / "missing", 0},
                                         {dir.path() / "link", 0}}) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FolderInfo::getFolderSize(platform::Url::fileURLWithPath(row.path.string(), true)), row.size);
  }
}

// ---- filtered tree walk ----

TEST_F(Walkers, FilteredWalkEntersRejectedFoldersAndListsAdmittedOnesWhole) {
  dir.writeFile("loc/keep/inner", std::string(8, 'x'));
  dir.writeFile("loc/keep/more/deeper", std::string(2, 'x'));
  dir.writeFile("loc/open/file", std::string(3, 'x'));
  dir.writeFile("loc/open/keep2/x", std::string(4, 'x'));
  dir.writeFile("loc/Pack.bundle/keep3", std::string(6, 'x'));
  std::vector<std::string> shown;
  FolderInfo::EnumeratorFilter filter = [&](const platform::Url& url, fs::Enumerator& e) {
    shown.push_back(url.lastPathComponent());
    EXPECT_EQ(e.path(), url.path());
    std::string name = url.lastPathComponent();
    return name.rfind("keep", 0) == 0 || name == "Pack.bundle";
  };
  Reports r;
  auto node = FolderInfo::filterFolderInfo(location(dir.path() / "loc"), true, r.onProgress(), filter);
  ASSERT_TRUE(node);
  EXPECT_EQ(names(node->children), (std::set<std::string>{"keep", "keep2", "Pack.bundle"}));
  auto entries = byName(node->children);
  EXPECT_EQ(entries["keep"]->size, 10);
  EXPECT_EQ(entries["Pack.bundle"]->size, 6);
  EXPECT_EQ(node->size, 10 + 4 + 6);
  expectFindexRunsInOrder(node->children);
  // Nothing inside an admitted folder or a package reaches the filter.
  for (const char* hidden : {"inner", "more", "deeper", "x", "keep3"})
    EXPECT_EQ(std::count(shown.begin(), shown.end(), hidden), 0) << hidden;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "file"), 1);
  drain();
  EXPECT_EQ(r.progress.size(), 1u);
}

TEST_F(Walkers, UrlFilterLeavesOutTemporaryFoldersAboveLevelFour) {
  dir.writeFile("loc/var/folders/shallow.txt", "12");      // level 3
  dir.writeFile("loc/var/folders/zz/deep.txt", "1234");    // level 4
  dir.writeFile("loc/other/plain.txt", "1");
  auto children = FolderInfo::filterChildrenOfDirectory(
      location(dir.path() / "loc"), {}, FolderInfo::UrlFilter([](const platform::Url& url) {
        return url.absoluteString().find("/var/folders") != std::string::npos ||
               url.lastPathComponent() == "plain.txt";
      }));
  EXPECT_EQ(names(children.children), (std::set<std::string>{"deep.txt", "plain.txt"}));
  EXPECT_EQ(children.totalSize, 5);
}

// ---- filtered deep walk ----

TEST_F(Walkers, DeepWalkSharesAddUpToOneForAnyNumberOfEntries) {
  for (int count : {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13}) {
    SCOPED_TRACE(count);
    TempDir tree;
    for (int i = 0; i < count; ++i) tree.writeFile("f" + std::to_string(i), "x");
    tree.writeFile(".hidden/inside", "x");
    Reports r;
    FolderInfo::filesFromDirWithFilter(location(tree.path()), r.onProgress(), r.onPercent(),
                                       [](const fs::Entry&) { return FilterType::SkipSelfAndChildren; });
    drain();
    EXPECT_EQ(r.percents.size(), static_cast<size_t>(count + 1));
    EXPECT_EQ(r.percentSum(), 1.0f);
    EXPECT_TRUE(r.progress.empty());
  }
  Reports quarter;
  TempDir three;
  for (const char* n : {"a", "b", "c"}) three.writeFile(n, "x");
  FolderInfo::filesFromDirWithFilter(location(three.path()), {}, quarter.onPercent(),
                                     [](const fs::Entry&) { return FilterType::NoSkip; });
  drain();
  EXPECT_EQ(quarter.percents, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST_F(Walkers, DeepWalkAppliesEachFilterAnswer) {
  dir.writeFile("loc/dir/a", std::string(2, 'x'));
  dir.writeFile("loc/dir/sub/b", std::string(3, 'x'));
  dir.writeFile("loc/top", std::string(5, 'x'));
  dir.writeFile("loc/.secret/c", std::string(7, 'x'));
  dir.writeFile("loc/Set.photoslibrary/d", std::string(11, 'x'));
  struct Case {
    FilterType forDir;
    std::set<std::string> expected;
    int64_t total;
  };
  const std::vector<Case> cases = {
      {FilterType::NoSkip, {"dir", "a", "sub", "b", "top", "Set.photoslibrary"}, 10},
      {FilterType::SkipSelf, {"a", "sub", "b", "top", "Set.photoslibrary"}, 10},
      {FilterType::SkipChildren, {"dir", "top", "Set.photoslibrary"}, 5},
      {FilterType::SkipSelfAndChildren, {"top", "Set.photoslibrary"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.forDir));
    Reports r;
    auto result = FolderInfo::filesFromDirWithFilter(
        location(dir.path() / "loc", kChecked), r.onProgress(), r.onPercent(),
        [&](const fs::Entry& e) { return e.name == "dir" ? c.forDir : FilterType::NoSkip; });
    drain();
    EXPECT_EQ(names(result.children), c.expected);
    EXPECT_EQ(result.totalSize, c.total);
    expectFindexRunsInOrder(result.children);
    for (const auto& node : result.children) {
      EXPECT_EQ(node->checked, kChecked);
      EXPECT_EQ(node->color, (platform::Color{.red = 0, .green = 0, .blue = 0, .alpha = 1}));
      EXPECT_TRUE(node->children.empty());
    }
    auto package = byName(result.children)["Set.photoslibrary"];
    EXPECT_TRUE(package->isPackage);
    EXPECT_EQ(package->size, 0);
    EXPECT_EQ(r.progressBytes(), result.totalSize);
    EXPECT_EQ(r.percentSum(), 1.0f);
  }
}

TEST_F(Walkers, DeepEntriesReportWithTheNextShallowReport) {
  // Only a file six levels down: its bytes arrive in the closing report.
  dir.writeFile("only/a/b/c/d/e/deep.bin", std::string(9, 'x'));
  Reports deepOnly;
  auto fileOnly = [](const fs::Entry& e) { return e.isDirectory ? FilterType::SkipSelf : FilterType::NoSkip; };
  FolderInfo::filesFromDirWithFilter(location(dir.path() / "only"), deepOnly.onProgress(), deepOnly.onPercent(),
                                     fileOnly);
  drain();
  EXPECT_EQ(deepOnly.progress, (std::vector<std::pair<std::string, int64_t>>{{"", 9}}));

  // With shallow files around it, every shallow file reports (also with 0
  // bytes) and the deep bytes ride along with one of them or the closing report.
  dir.writeFile("mixed/a/b/c/d/e/deep.bin", std::string(9, 'x'));
  dir.writeFile("mixed/a/b/c/x.bin", std::string(4, 'x'));
  dir.writeFile("mixed/a/b/c/empty.bin", "");
  Reports mixed;
  auto result = FolderInfo::filesFromDirWithFilter(location(dir.path() / "mixed"), mixed.onProgress(),
                                                   mixed.onPercent(), fileOnly);
  drain();
  EXPECT_EQ(result.totalSize, 13);
  EXPECT_EQ(mixed.progressBytes(), 13);
  std::set<std::string> texts;
  for (const auto& [text, bytes] : mixed.progress) texts.insert(text);
  EXPECT_TRUE(texts.count((dir.path() / "mixed/a/b/c/x.bin").string()));
  EXPECT_TRUE(texts.count((dir.path() / "mixed/a/b/c/empty.bin").string()));
  EXPECT_FALSE(texts.count((dir.path() / "mixed/a/b/c/d/e/deep.bin").string()));
}

TEST_F(Walkers, FolderUsageMeasuresVisibleSubfolders) {
  dir.writeFile("loc/sub/a", std::string(6, 'x'));
  dir.writeFile("loc/sub/.b", std::string(4, 'x'));
  dir.writeFile("loc/skipped/c", "xx");
  dir.writeFile("loc/.hiddenDir/c", "xx");
  dir.writeFile("loc/plain", "xxx");
  auto usage = FolderInfo::getFolderUsageWithFilter(
      platform::Url::fileURLWithPath((dir.path() / "loc").string(), true),
      [](const platform::Url& url) { return url.lastPathComponent() == "skipped"; });
  EXPECT_EQ(usage, (std::map<std::string, int64_t>{{(dir.path() / "loc/sub").string(), 10}}));
  EXPECT_TRUE(FolderInfo::getFolderUsageWithFilter(platform::Url::fileURLWithPath("/nonexistent/x"), {}).empty());
}

TEST_F(Walkers, FastFolderSizeLeavesOutDsStoreNames) {
  dir.writeFile("loc/.DS_Store", std::string(100, 'x'));
  dir.writeFile("loc/sub/x.DS_Store.bak", std::string(100, 'x'));
  dir.writeFile("loc/sub/kept", std::string(5, 'x'));
  dir.writeFile("loc/Pkg.app/kept", std::string(7, 'x'));
  testing::internal::CaptureStdout();
  int64_t size = FolderInfo::fastFolderSizeAtFSRef((dir.path() / "loc").string());
  int64_t missing = FolderInfo::fastFolderSizeAtFSRef((dir.path() / "missing").string());
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(size, 12);
  EXPECT_EQ(missing, 0);
  EXPECT_NE(printed.find((dir.path() / "missing").string() + "\nfalse\n"), std::string::npos);
}

// ---- parameterised walker ----

TEST_F(Walkers, ParameterisedLocationNodes) {
  auto file = dir.writeFile("loc/file", std::string(12, 'x'));
  dir.writeFile("loc/sub/a", std::string(3, 'x'));
  const fs::EnumerationOptions direct{.skipsSubdirectoryDescendants = true};
  auto fileNode = FolderUtil::folderInfo(location(file), true, std::nullopt, direct);
  ASSERT_TRUE(fileNode);
  EXPECT_EQ(fileNode->size, 12);
  EXPECT_TRUE(fileNode->children.empty());

  auto withoutChildren = FolderUtil::folderInfo(location(dir.path() / "loc"), false, std::nullopt, direct);
  ASSERT_TRUE(withoutChildren);
  EXPECT_EQ(withoutChildren->size, 0);

  auto rejected = FolderUtil::folderInfo(location(dir.path() / "loc"), true, FolderInfo::keysToRead(), direct, {},
                                         [](const platform::Url&, fs::Enumerator&) { return false; });
  ASSERT_TRUE(rejected);
  EXPECT_TRUE(rejected->children.empty());
  EXPECT_EQ(rejected->size, 0);

  auto listed = FolderUtil::folderInfo(location(dir.path() / "loc"), true, std::nullopt, direct);
  ASSERT_TRUE(listed);
  EXPECT_EQ(names(listed->children), (std::set<std::string>{"file", "sub"}));
  EXPECT_EQ(listed->size, 15);
  EXPECT_EQ(FolderUtil::folderInfo(location(dir.path() / "missing"), true, std::nullopt, direct), nullptr);
}

TEST_F(Walkers, ParameterisedTotalCountsEveryByteOnceAndKeepsTheListing) {
  dir.writeFile("loc/sub/a", std::string(3, 'x'));
  dir.writeFile("loc/sub/deep/b", std::string(5, 'x'));
  dir.writeFile("loc/top", std::string(7, 'x'));
  dir.writeFile("loc/skip-me", std::string(100, 'x'));
  auto [listed, total] = FolderUtil::childrenAndTotalSizeInDirectory(
      location(dir.path() / "loc"), std::nullopt, {}, {},
      [](const platform::Url& url, fs::Enumerator&) { return url.lastPathComponent() != "skip-me"; });
  auto entries = byName(listed);
  EXPECT_EQ(names(listed), (std::set<std::string>{"sub", "a", "deep", "b", "top"}));
  EXPECT_EQ(entries["sub"]->size, 8);
  EXPECT_EQ(entries["deep"]->size, 5);
  EXPECT_EQ(entries["b"]->size, 5);
  EXPECT_EQ(total, 3 + 5 + 7);
  expectFindexRunsInOrder(listed);
}

TEST_F(Walkers, ParameterisedWalkNeverEntersShallowTemporaryFolders) {
  dir.writeFile("loc/var/folders/xy/inner", "1");
  dir.writeFile("up/p/q/var/folders/deeper/inner", "1");
  auto shallow = FolderUtil::childrenAndTotalSizeInDirectory(location(dir.path() / "loc/var/folders"), std::nullopt, {});
  EXPECT_EQ(names(shallow.first), (std::set<std::string>{"xy"}));
  auto deep = FolderUtil::childrenAndTotalSizeInDirectory(location(dir.path() / "up"), std::nullopt, {});
  EXPECT_TRUE(names(deep.first).count("inner"));
}

// ---- unreadable folders (permissions must bite: a child drops root) ----

class UnreadableWalks : public Walkers {
 protected:
  void SetUp() override {
    chmod(dir.str().c_str(), 0755);
    dir.writeFile("tree/ok", std::string(4, 'x'));
    dir.writeFile("tree/locked/secret", std::string(50, 'x'));
    dir.writeFile("tree/listOnly/one", std::string(20, 'x'));
    dir.writeFile("tree/listOnly/two", std::string(30, 'x'));
    locked = (dir.path() / "tree/locked").string();
    listOnly = (dir.path() / "tree/listOnly").string();
    chmod(locked.c_str(), 0);
    chmod(listOnly.c_str(), 0444);  // names can be read, their values cannot
  }
  void TearDown() override {
    chmod(locked.c_str(), 0755);
    chmod(listOnly.c_str(), 0755);
    Walkers::TearDown();
  }
  // Runs `body` where permissions bite; skips the test where they cannot.
  std::string unprivileged(const std::function<std::string()>& body) {
    auto out = runUnprivileged([&] {
      if (access(locked.c_str(), R_OK) == 0) return std::string("SKIP");
      return body();
    });
    if (!out) return "SKIP";
    return *out;
  }
  std::string locked, listOnly;
};

TEST_F(UnreadableWalks, UnreadableFoldersYieldEmptyNodesAndSizesWithoutThem) {
  std::string out = unprivileged([&] {
    std::string s;
    auto lockedNode = FolderInfo::folderInfo(location(locked));
    s += "locked=" + std::to_string(lockedNode ? lockedNode->children.size() : 99) + "/" +
         std::to_string(lockedNode ? lockedNode->size : 99);
    testing::internal::CaptureStdout();
    auto listNode = FolderInfo::folderInfo(location(listOnly));
    std::string printed = testing::internal::GetCapturedStdout();
    s += " listOnly=" + std::to_string(listNode ? listNode->children.size() : 99) + "/" +
         std::to_string(listNode ? listNode->size : 99);
    s += " printed=" + std::to_string(std::count(printed.begin(), printed.end(), '\n'));
    s += " treeSize=" + std::to_string(FolderInfo::getFolderSize(platform::Url::fileURLWithPath(
                            (dir.path() / "tree").string(), true)));
    return s;
  });
  if (out == "SKIP") GTEST_SKIP() << "permissions cannot be made to bite here";
  EXPECT_EQ(out, "locked=0/0 listOnly=0/0 printed=2 treeSize=4");
}

TEST_F(UnreadableWalks, DeepWalkClosingShareCarriesWhatUnreadableEntriesDidNotSend) {
  std::string out = unprivileged([&] {
    std::string s;
    for (const std::string& path : {locked, listOnly}) {
      Reports r;
      testing::internal::CaptureStdout();
      auto result =
          FolderInfo::filesFromDirWithFilter(location(path), r.onProgress(), r.onPercent(),
                                             [](const fs::Entry&) { return FilterType::NoSkip; });
      std::string printed = testing::internal::GetCapturedStdout();
      platform::dispatch::drainMain();
      s += std::to_string(r.percents.size()) + ":" + (r.percentSum() == 1.0f ? "one" : "not-one") + ":" +
           std::to_string(result.children.size()) + ":" +
           std::to_string(printed.find("Error reading file attributes from file://") != std::string::npos) + " ";
    }
    return s;
  });
  if (out == "SKIP") GTEST_SKIP() << "permissions cannot be made to bite here";
  EXPECT_EQ(out, "1:one:0:0 1:one:0:1 ");
}

TEST_F(UnreadableWalks, ErrorHandlerDecidesWhetherTheWalkGoesOn) {
  std::string out = unprivileged([&] {
    std::string s;
    for (bool goOn : {true, false}) {
      std::vector<std::string> failed;
      auto [listed, total] = FolderUtil::childrenAndTotalSizeInDirectory(
          location(dir.path() / "tree"), std::nullopt, {},
          [&](const platform::Url& url, std::error_code) {
            failed.push_back(url.lastPathComponent());
            return goOn;
          });
      (void)total;
      s += std::to_string(failed.size()) + (failed.empty() ? std::string() : failed[0]) + " ";
    }
    return s;
  });
  if (out == "SKIP") GTEST_SKIP() << "permissions cannot be made to bite here";
  // "listOnly" opens (its names are readable); only "locked" fails to open.
  EXPECT_EQ(out, "1locked 1locked ");
}

}  // namespace
