// The plain rules behind the Shredder and Extensions pages: the home test,
// the accounting at the end of a shred run, and where a move takes an item.
#include <gtest/gtest.h>

#include <filesystem>

#include "pages/modules/extensions/move_target.h"
#include "pages/modules/shredder/home_test.h"
#include "pages/modules/shredder/shred_run_end.h"
#include "platform/fs/url.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

TEST(HomeTest, WholeComponentsOfTheResolvedPathBelowHome) {
  testsupport::TempDir dir;
  const fs::path home = dir.makeDir("user1");
  dir.writeFile("user1/Documents/a.txt", "a");
  dir.writeFile("user10/x", "x");
  dir.writeFile("other/y", "y");
  fs::create_symlink(dir.path() / "other/y", home / "link-out");
  fs::create_directory_symlink(dir.path() / "other", home / "folder-out");
  fs::create_directory_symlink(home / "Documents", home / "alias");
  const std::string h = home.string();
  struct Case {
    std::string path;
    std::optional<std::string> kept;
  } cases[] = {
      {h + "/Documents/a.txt", h + "/Documents/a.txt"},
      {h + "/Documents", h + "/Documents"},
      {h + "/Documents/", h + "/Documents"},
      {h + "/alias/a.txt", h + "/Documents/a.txt"},
      {dir.path().string() + "/user10/x", std::nullopt},
      {h, std::nullopt},
      {h + "/", std::nullopt},
      {h + "/../other/y", std::nullopt},
      {h + "/Documents/..", std::nullopt},
      {h + "/link-out", std::nullopt},
      {h + "/folder-out/y", std::nullopt},
      {h + "/folder-out", std::nullopt},
      {h + "/absent", std::nullopt},
      {"Documents/a.txt", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pages::pathInsideHome(c.path, h), c.kept);
  }
  EXPECT_EQ(pages::outsideHomeText("/home/user1"), "You can only select files or directories in '/home/user1'");

  // Of the refused picks, only a link below home is refused for being one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pages::isLinkInsideHome(c.path, h), c.path == h + "/link-out" || c.path == h + "/folder-out");
  }
  EXPECT_EQ(pages::linkText("/home/user1/l"), "'/home/user1/l' is a link; pick the file it points to");
}

std::string url(const std::string& path) { return platform::Url::fileURLWithPath(path).absoluteString(); }

// Picked: the files /h/p1 and /h/p2, the folders /h/F1 (f1a, f1b) and /h/F2
// (f2a); sizes 1, 2, 10, 20, 100 in that order.
TEST(ShredRunEnd, OnlyReportedEntriesCountAsShredded) {
  const Strings run = {url("/h/F1/f1a"), url("/h/F1/f1b"), url("/h/F2/f2a"), url("/h/p1"), url("/h/p2")};
  const std::map<std::string, int64_t> sizes = {
      {url("/h/p1"), 1}, {url("/h/p2"), 2}, {url("/h/F1/f1a"), 10}, {url("/h/F1/f1b"), 20}, {url("/h/F2/f2a"), 100}};
  const std::vector<cleaning::ShredService::FolderSelection> folders = {{"/h/F1", {url("/h/F1/f1a"), url("/h/F1/f1b")}},
                                                                        {"/h/F2", {url("/h/F2/f2a")}}};
  const std::vector<cleaning::ShredService::FolderSelection> withLatePick = {
      folders[0], folders[1], {"/h/F3", {url("/h/F3/late")}}, {"/h/Empty", {}}};
  const std::unordered_set<std::string> runFolders = {"/h/F1", "/h/F2"};
  struct Case {
    const char* name;
    Strings processed;
    Strings files;
    std::vector<cleaning::ShredService::FolderSelection> folders;
    int64_t number, size;
    Strings failed, filesLeft, foldersKept;
  } cases[] = {
      {"every entry reported", run, {"/h/p1", "/h/p2"}, folders, 5, 133, {}, {}, {}},
      {"half reported (whatever the result says)",
       {url("/h/F1/f1a"), url("/h/p1")},
       {"/h/p1", "/h/p2"},
       folders,
       2,
       11,
       {url("/h/F1/f1b"), url("/h/F2/f2a"), url("/h/p2")},
       {"/h/p2"},
       {"/h/F1", "/h/F2"}},
      {"nothing reported", {}, {"/h/p1", "/h/p2"}, folders, 0, 0, run, {"/h/p1", "/h/p2"}, {"/h/F1", "/h/F2"}},
      {"reports of strings never sent",
       {url("/h/elsewhere"), url("/h/p1")},
       {"/h/p1", "/h/p2"},
       folders,
       1,
       1,
       {url("/h/F1/f1a"), url("/h/F1/f1b"), url("/h/F2/f2a"), url("/h/p2")},
       {"/h/p2"},
       {"/h/F1", "/h/F2"}},
      {"one of two folders failing",
       {url("/h/F1/f1a"), url("/h/F1/f1b"), url("/h/p1"), url("/h/p2")},
       {"/h/p1", "/h/p2"},
       folders,
       4,
       33,
       {url("/h/F2/f2a")},
       {},
       {"/h/F2"}},
      {"a file and folders picked during the run",
       run,
       {"/h/p1", "/h/p2", "/h/p3"},
       withLatePick,
       5,
       133,
       {},
       {"/h/p3"},
       {"/h/F3", "/h/Empty"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unordered_set<std::string> processed(c.processed.begin(), c.processed.end());
    const pages::ShredRunEnd end =
        pages::shredRunEnd(pages::tallyShredRun(run, sizes, processed, c.files), runFolders, c.files, c.folders);
    EXPECT_EQ(end.shreddedNumber, c.number);
    EXPECT_EQ(end.shreddedSize, c.size);
    EXPECT_EQ(end.failed, c.failed);
    EXPECT_EQ(end.filesLeft, c.filesLeft);
    EXPECT_EQ(end.foldersKept, c.foldersKept);
  }
}

TEST(MoveTarget, TheHelpersRuleOnPlainPaths) {
  struct Case {
    std::string path;
    bool aside;
    std::optional<std::string> target;
  } cases[] = {
      {"/h/Plug-Ins/A.plugin", false, "/h/Plug-Ins Display/A.plugin"},
      {"/h/Plug-Ins Display/A.plugin", true, "/h/Plug-Ins/A.plugin"},
      {"/h/Plug-Ins Display/A.plugin/", true, "/h/Plug-Ins/A.plugin"},
      // " Display" inside the name is not the suffix: the helper moves it aside.
      {"/h/Old Display Items/x", false, "/h/Old Display Items Display/x"},
      {"/h/Display/x", false, "/h/Display Display/x"},
      {"/h/ Display/x", false, "/h/ Display Display/x"},
      {"/autostart/x", false, "/autostart Display/x"},
      {"/x", false, std::nullopt},
      {"", false, std::nullopt},
      {"relative/x", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pages::liesInDisplayFolder(c.path), c.aside);
    EXPECT_EQ(pages::moveTarget(c.path), c.target);
  }
}

}  // namespace
