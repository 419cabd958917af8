/*
 * Checks deletion against a real tree of files: the test lays out folders with different modes and
 * owners, drops to an unprivileged user when it started as root, then deletes each case and
 * compares both the returned value and what is left on disk. The setup has to be finished before
 * the switch, since nobody could not change modes or owners of root's files.
 */
#include "model/folder_info_removal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cleaning_support.h"
#include "platform/fs/deletable.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ActAsNobody;
using model::FolderInfoRemoval;
using platform::Url;

// Runs as nobody when the tests run as root, so the kernel's rules apply.
TEST(DeleteFile, FollowsTheUnlinkRules) {
  testsupport::TempDir tmp;
  fs::permissions(tmp.path(), fs::perms(0755));
  const bool root = geteuid() == 0;
  auto dir = [&](const char* name, unsigned mode) {
    auto path = tmp.makeDir(name);
    fs::permissions(path, fs::perms(mode));
    return path;
  };
  auto open = dir("open", 0777);
  auto sticky = dir("sticky", 01777);
  tmp.writeFile("open/file", "x");
  tmp.writeFile("open/folder/inner/deep", "x");
  // Emptying a tree needs write permission on each folder that holds something, here folder for
  // inner and inner for deep.
  fs::permissions(open / "folder", fs::perms(0777));
  fs::permissions(open / "folder/inner", fs::perms(0777));
  tmp.writeFile("open/stuck/locked/file", "x");
  fs::permissions(open / "stuck", fs::perms(0777));
  tmp.writeFile("locked/file", "x");
  tmp.writeFile("sticky/others", "x");
  tmp.writeFile("sticky/mine", "x");
  if (root) chown((sticky / "mine").c_str(), testsupport::kNobody, testsupport::kNobody);
  fs::create_symlink(tmp.path() / "locked/file", open / "link");
  // Write permission goes last; an ordinary user could not create the files inside once it is
  // gone.
  fs::permissions(tmp.path() / "locked", fs::perms(0555));
  fs::permissions(open / "stuck/locked", fs::perms(0555));

  struct Case {
    const char* name;
    std::string path;
    bool removed;
    // Without root the test's own user owns that file, and the sticky bit would let it go.
    bool onlyAsRoot;
  };
  const Case cases[] = {
      {"nothing there", (open / "absent").string(), false, false},
      {"file in a writable folder", (open / "file").string(), true, false},
      {"folder with everything removable", (open / "folder").string(), true, false},
      {"folder holding what may not go", (open / "stuck").string(), false, false},
      {"file in a read-only folder", (tmp.path() / "locked/file").string(), false, false},
      {"sticky folder, someone else's file", (sticky / "others").string(), false, true},
      {"sticky folder, own file", (sticky / "mine").string(), true, false},
      {"link: only the link goes", (open / "link").string(), true, false},
      {"the root folder", "/", false, false},
  };
  ActAsNobody nobody;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onlyAsRoot && !root) continue;
    EXPECT_EQ(FolderInfoRemoval::deleteFile(Url::fileURLWithPath(c.path)), c.removed);
    if (c.removed) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.path)));
    } else if (c.path != (open / "absent").string()) {
      // A refusal leaves the item in place; the absent path is left out because it never existed.
      EXPECT_TRUE(fs::exists(fs::symlink_status(c.path)));
    }
  }
  // The link's target has survived the link.
  EXPECT_TRUE(fs::exists(tmp.path() / "locked/file"));
  EXPECT_FALSE(platform::isDeletableFile("relative/path"));
  EXPECT_FALSE(FolderInfoRemoval::deleteFile(Url("~/.nonepath")));
}

}  // namespace
