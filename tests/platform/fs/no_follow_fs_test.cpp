#include "platform/fs/no_follow_fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace nofollow = platform::nofollow;

namespace {

std::vector<std::string> componentsOf(const fs::path& path) {
  std::vector<std::string> components;
  for (const auto& part : path.relative_path()) components.push_back(part.string());
  return components;
}

}  // namespace

TEST(NoFollowFs, FoldersOpenOnlyWithoutALinkOnTheWay) {
  testsupport::TempDir dir;
  dir.makeDir("real/inner");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  for (auto open : {&nofollow::openFolder, &nofollow::openFolderByWalk}) {
    EXPECT_TRUE(open(componentsOf(dir.path() / "real" / "inner")).valid());
    EXPECT_TRUE(open({}).valid()) << "the root itself";
    EXPECT_FALSE(open(componentsOf(dir.path() / "link" / "inner")).valid()) << "link in the middle";
    EXPECT_FALSE(open(componentsOf(dir.path() / "link")).valid()) << "link at the end";
    EXPECT_FALSE(open(componentsOf(dir.path() / "missing")).valid());
  }
}

TEST(NoFollowFs, RemovingATreeRemovesLinksNotWhatTheyPointAt) {
  testsupport::TempDir dir;
  dir.writeFile("outside/keep.txt", "keep");
  dir.writeFile("tree/a/b/c/file.txt", "x");
  dir.writeFile("tree/top.txt", "x");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "tree/a/folder-link");
  fs::create_symlink(dir.path() / "outside/keep.txt", dir.path() / "tree/a/b/file-link");
  ::mkfifo((dir.path() / "tree/a/fifo").c_str(), 0600);

  auto folder = nofollow::openFolder(componentsOf(dir.path()));
  ASSERT_TRUE(folder.valid());
  EXPECT_EQ(nofollow::removeItem(folder.get(), "tree"), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "tree")));
  EXPECT_TRUE(fs::exists(dir.path() / "outside/keep.txt"));

  // A link named itself is removed as a link.
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "named-link");
  EXPECT_EQ(nofollow::removeItem(folder.get(), "named-link"), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "outside/keep.txt"));
  EXPECT_EQ(nofollow::removeItem(folder.get(), "gone"), ENOENT);
}

TEST(NoFollowFs, RemovalByPathOpensItsFolderAsNamedAndFollowsNothingBelow) {
  testsupport::TempDir dir;
  dir.writeFile("outside/keep.txt", "keep");
  dir.writeFile("real/tree/file.txt", "x");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "real/tree/inner-link");
  // A link above the item is the user's own way to it.
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "via");

  EXPECT_EQ(nofollow::removeItemAtPath((dir.path() / "via/tree").string() + "/"), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "real/tree")));
  EXPECT_TRUE(fs::exists(dir.path() / "outside/keep.txt"));
  EXPECT_EQ(nofollow::removeItemAtPath((dir.path() / "real/gone").string()), ENOENT);
  for (const char* refused : {"/", "relative/path", ""}) EXPECT_EQ(nofollow::removeItemAtPath(refused), EINVAL);
}

TEST(NoFollowFs, RenameNeverReplaces) {
  testsupport::TempDir dir;
  dir.writeFile("a/x", "from");
  dir.writeFile("b/x", "already here");
  auto a = nofollow::openFolder(componentsOf(dir.path() / "a"));
  auto b = nofollow::openFolder(componentsOf(dir.path() / "b"));
  EXPECT_EQ(nofollow::renameNoReplace(a.get(), "x", b.get(), "x"), EEXIST);
  EXPECT_TRUE(fs::exists(dir.path() / "a/x"));
  EXPECT_EQ(nofollow::renameNoReplace(a.get(), "x", b.get(), "y"), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "b/y"));
}
