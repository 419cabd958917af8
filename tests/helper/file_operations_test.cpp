// The helper's delete, shred and move, called in-process on a temporary tree.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "helper/helper.h"
#include "platform/fs/url.h"
#include "recording_progress.h"
#include "support/helper_info_plist.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helpertest::Event;
using helpertest::Recording;
using helpertest::RecordingProgress;

namespace {

std::string urlOf(const fs::path& path) { return platform::Url::fileURLWithPath(path.string()).absoluteString(); }

// A missing or unreadable file reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own tree and a helper called directly in this process. The tests pass URLs
// to run() and then check three things: the recorded events, the log and the tree itself.
class FileOperations : public testing::Test {
 protected:
  // The default descriptor and the null pointers suffice because the tests call operationFiles
  // themselves and never have this helper serve a connection.
  FileOperations() : helper_(platform::UniqueFd(), {testsupport::kHelperInfoPlist}, nullptr, nullptr) {
    dir_.writeFile("outside/keep.txt", "keep");
  }
  // Whatever a request did, the tree outside the files it named is intact.
  void TearDown() override { EXPECT_EQ(contentOf(dir_.path() / "outside/keep.txt"), "keep"); }

  // The recording is taken as soon as operationFiles returns, so the work and its reports have to
  // be complete by then. Both captures are ended on every run, since gtest allows one capture per
  // stream at a time.
  Recording run(const std::vector<std::string>& urls, int64_t kind) {
    RecordingProgress progress;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    helper_.operationFiles(urls, &progress, kind);
    testing::internal::GetCapturedStdout();
    log_ = testing::internal::GetCapturedStderr();
    return progress.recording();
  }

  // Declared before the helper, so it is destroyed after it and the tree outlasts the object that
  // works on it.
  testsupport::TempDir dir_;
  helper::Helper helper_;
  // Standard error of the latest run() only; each run replaces it.
  std::string log_;
};

}  // namespace

TEST_F(FileOperations, DeleteReportsEachFileAndOneResultListingFailuresAsReceived) {
  auto file = dir_.writeFile("a/file.txt", "12345");
  dir_.writeFile("a/folder/inner/deep.txt", "x");
  // Deleting a/folder has to remove this link itself. Following it would empty the outside folder,
  // which the check below and TearDown would notice.
  fs::create_directory_symlink(dir_.path() / "outside", dir_.path() / "a/folder/link-out");
  fs::create_directory_symlink(dir_.path() / "a", dir_.path() / "linked-parent");

  const std::string fileUrl = urlOf(file);
  const std::string folderUrl = urlOf(dir_.path() / "a/folder") + "/";
  // Names the same file as fileUrl, but by way of a symbolic link in the parent path.
  const std::string throughLink = urlOf(dir_.path() / "linked-parent/file.txt");
  // The escapes decode to "..", so the path leaves a/ and would reach outside/keep.txt.
  const std::string dotDot = urlOf(dir_.path() / "a") + "/%2e%2e/outside/keep.txt";
  // The escape decodes to a NUL byte. A C call would stop reading there and act on keep.txt
  // itself.
  const std::string nul = urlOf(dir_.path() / "outside/keep.txt") + "%00";
  // throughLink goes first, while its file still exists, so its failure cannot come from a missing
  // file. fileUrl appears twice: the first deletes the file and the second finds nothing.
  auto progress = run({throughLink, fileUrl, dotDot, folderUrl, fileUrl, nul, "file:///"}, 1);

  auto events = progress.events;
  // Seven URLs give two processed events and one final result; failed files get no event of their
  // own.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].url, fileUrl);
  EXPECT_EQ(events[0].size, 5);
  EXPECT_EQ(events[1].url, folderUrl);
  EXPECT_EQ(events[1].size, 0) << "a folder reports no size";
  auto final = progress.finished();
  EXPECT_FALSE(final.result);
  // Failures keep the request's order and exact spelling. fileUrl is listed for its second
  // appearance although its first was processed.
  EXPECT_EQ(final.errorFiles, (std::vector<std::string>{throughLink, dotDot, fileUrl, nul, "file:///"}));
  EXPECT_FALSE(fs::exists(dir_.path() / "a/folder"));
  EXPECT_TRUE(fs::exists(dir_.path() / "outside"));
  EXPECT_NE(log_.find("startTimeOut," + file.string()), std::string::npos);
}

TEST_F(FileOperations, EmptyRequestsEndAtOnceWithSuccess) {
  for (int64_t kind : {1, 2, 4}) {
    auto final = run({}, kind).finished();
    EXPECT_TRUE(final.result) << kind;
    EXPECT_TRUE(final.errorFiles.empty()) << kind;
  }
}

TEST_F(FileOperations, ShredOverwritesAndRemovesRegularFilesOnly) {
  auto file = dir_.writeFile("s/secret.txt", std::string(3000, 'S'));
  // The open descriptor keeps the file's data readable after its name is removed, which lets the
  // test look at what shredding left behind.
  platform::UniqueFd before(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  auto shared = dir_.writeFile("s/shared", "other names");
  // Both names lead to the same data, so overwriting through one would destroy the other; the
  // helper has to refuse.
  fs::create_hard_link(shared, dir_.path() / "s/second-name");
  dir_.makeDir("s/folder");
  // Shredding through this link would overwrite outside/keep.txt, which TearDown checks.
  fs::create_symlink(dir_.path() / "outside/keep.txt", dir_.path() / "s/link");
  // Opening a FIFO that has no peer can block, so a helper that simply opened it would hang here.
  ASSERT_EQ(::mkfifo((dir_.path() / "s/fifo").c_str(), 0600), 0);
  // Making a device node needs privileges, so this case joins the request only where mknod
  // succeeds.
  bool haveDevice = ::mknod((dir_.path() / "s/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

  std::vector<std::string> urls = {urlOf(file), urlOf(dir_.path() / "s/folder"), urlOf(dir_.path() / "s/link"),
                                   urlOf(dir_.path() / "s/fifo"), urlOf(shared)};
  // Added at the end, so the first URL stays the only one expected to succeed and the rest stay
  // the expected failures.
  if (haveDevice) urls.push_back(urlOf(dir_.path() / "s/device"));
  auto progress = run(urls, 2);

  EXPECT_EQ(progress.processed(), std::vector<std::string>{urls[0]});
  EXPECT_EQ(progress.events[0].size, 3000);
  auto final = progress.finished();
  EXPECT_FALSE(final.result);
  EXPECT_EQ(final.errorFiles, std::vector<std::string>(urls.begin() + 1, urls.end()));
  EXPECT_FALSE(fs::exists(file));
  char buffer[3000];
  // Getting all 3000 bytes back also shows that the file was not truncated before its removal.
  ASSERT_EQ(::pread(before.get(), buffer, sizeof(buffer), 0), 3000);
  EXPECT_NE(std::string(buffer, 3000), std::string(3000, 'S')) << "old content overwritten in place";
  EXPECT_TRUE(fs::is_directory(dir_.path() / "s/folder"));
  EXPECT_TRUE(fs::is_fifo(dir_.path() / "s/fifo"));
  EXPECT_EQ(contentOf(shared), "other names");
  EXPECT_EQ(contentOf(dir_.path() / "s/second-name"), "other names");
  EXPECT_NE(log_.find("cannot shred " + urlOf(shared) + ": has other names"), std::string::npos) << log_;
}

TEST_F(FileOperations, MoveGoesIntoTheDisplayFolderAndBack) {
  auto file = dir_.writeFile("Library/Extensions/Foo.kext/Info", "12");
  // The suffix goes on the folder that holds the item, not on the item: Extensions/Foo.kext
  // becomes Extensions Display/Foo.kext.
  const std::string there = (dir_.path() / "Library/Extensions Display/Foo.kext").string();

  auto forth = run({urlOf(dir_.path() / "Library/Extensions/Foo.kext")}, 4);
  auto final = forth.finished();
  EXPECT_TRUE(final.result);
  // After a successful move errorFiles carries the new location, as a plain path and not as a URL.
  EXPECT_EQ(final.errorFiles, std::vector<std::string>{there});
  EXPECT_TRUE(fs::exists(there + "/Info"));

  // The holding folder now ends in " Display", so the same kind of request strips the suffix and
  // returns the item to Extensions.
  auto back = run({urlOf(there)}, 4).finished();
  EXPECT_TRUE(back.result);
  EXPECT_EQ(back.errorFiles, std::vector<std::string>{(dir_.path() / "Library/Extensions/Foo.kext").string()});
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(FileOperations, MoveListsFailuresAndReadsDisplayOnlyAsASuffix) {
  dir_.writeFile("A/B/taken", "new");
  // Occupies the place where A/B/taken would land, so that move has to fail and leave this content
  // alone.
  dir_.writeFile("A/B Display/taken", "old");
  // " Display" stands inside this folder's name but not at its end, so the move adds a suffix,
  // giving "B Display x Display", instead of stripping one.
  dir_.writeFile("A/B Display x/item", "x");
  dir_.writeFile("real/item", "x");
  fs::create_directory_symlink(dir_.path() / "real", dir_.path() / "A/link");

  const std::string taken = urlOf(dir_.path() / "A/B/taken");
  const std::string linked = urlOf(dir_.path() / "A/link/item");
  auto progress = run({taken, urlOf(dir_.path() / "A/B Display x/item"), linked}, 4);
  auto final = progress.finished();
  EXPECT_FALSE(final.result);
  // One list mixes both meanings in request order: the failed items as the URLs received, the
  // moved item as its new path. The result is false as soon as some items fail.
  EXPECT_EQ(final.errorFiles,
            (std::vector<std::string>{taken, (dir_.path() / "A/B Display x Display/item").string(), linked}));
  EXPECT_EQ(contentOf(dir_.path() / "A/B Display/taken"), "old") << "never replaced";
  // The linked item is refused before a folder is made beside the link's target.
  EXPECT_FALSE(fs::exists(dir_.path() / "real Display"));
}

// The folder a move makes belongs to whoever owns the folder the item left,
// with that folder's mode; a move that cannot happen makes nothing.
TEST_F(FileOperations, MoveMakesItsFolderOnlyForAMovableItemAndLikeTheFolderItLeaves) {
  auto missing = urlOf(dir_.path() / "M/Plugins/missing.so");
  // The parent folder exists, so the missing item is the only reason for the move to fail.
  dir_.makeDir("M/Plugins");
  auto final = run({missing}, 4).finished();
  EXPECT_FALSE(final.result);
  EXPECT_EQ(final.errorFiles, std::vector<std::string>{missing});
  EXPECT_FALSE(fs::exists(dir_.path() / "M/Plugins Display")) << "nothing made for a missing file";

  auto item = dir_.writeFile("M/Plugins/real.so", "so");
  const fs::path from = dir_.path() / "M/Plugins";
  // The mode includes the set-group-ID bit, and the check below masks with 07777 so that this bit
  // is compared along with the ordinary permissions.
  ASSERT_EQ(::chmod(from.c_str(), 02751), 0);
  // Only a privileged process can give a folder to another owner. Without root the mode is still
  // checked and the ownership part is left out.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(from.c_str(), 65534, 65533), 0);
  }
  final = run({urlOf(item)}, 4).finished();
  ASSERT_TRUE(final.result);
  struct stat made{};
  ASSERT_EQ(::stat((dir_.path() / "M/Plugins Display").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 02751u);
  if (root) {
    // User and group were given different numbers, so swapping the two would show.
    EXPECT_EQ(made.st_uid, 65534u);
    EXPECT_EQ(made.st_gid, 65533u);
  }
  EXPECT_EQ(contentOf(dir_.path() / "M/Plugins Display/real.so"), "so");
}

TEST_F(FileOperations, OnlyKnownKindsRunAndNoReceiverMeansTheSameWork) {
  auto file = dir_.writeFile("k/file", "x");
  // The known kinds are 1, 2 and 4. Since 3 is 1|2 and 5 is 1|4, a helper that read the kind as
  // bit flags would delete the file here.
  for (int64_t kind : {0, 3, 5, -1}) {
    auto final = run({urlOf(file), "file:///nowhere"}, kind).finished();
    EXPECT_FALSE(final.result) << kind;
    EXPECT_EQ(final.errorFiles, (std::vector<std::string>{urlOf(file), "file:///nowhere"})) << kind;
    EXPECT_TRUE(fs::exists(file)) << kind;
  }
  // Called directly because run() always passes a receiver; the file's disappearance is the
  // evidence that the work was done.
  helper_.operationFiles({urlOf(file)}, nullptr, 1);
  EXPECT_FALSE(fs::exists(file));
}

// The helper as an unprivileged user (65534), in a child process: what it
// may not delete fails, and the next file is still handled.
TEST_F(FileOperations, PermissionFailuresAreReportedAndTheRequestGoesOn) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to drop to another user";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // User 65534 has to pass through this root-owned folder to reach either file; otherwise the
  // deletable one would fail too.
  fs::permissions(dir_.path(), fs::perms(0755));
  auto locked = dir_.writeFile("locked/victim", "root's");
  // Removing a file needs write permission on its folder. Mode 0755 lets the other user in but
  // keeps writing to root, so the victim stays.
  fs::permissions(dir_.path() / "locked", fs::perms(0755));
  auto mine = dir_.writeFile("open/mine", "nobody's");
  // Owning the folder is what lets the unprivileged helper remove the file in it.
  ASSERT_EQ(::chown((dir_.path() / "open").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);

  // The child runs this test afresh, on a tree of its own; it keeps root as
  // its saved user only to remove that tree afterwards.
  EXPECT_EXIT(
      {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 0) != 0 || ::setresuid(65534, 65534, 0) != 0)
          ::_exit(3);
        helper::Helper unprivileged(platform::UniqueFd(), {testsupport::kHelperInfoPlist}, nullptr, nullptr);
        RecordingProgress progress;
        unprivileged.operationFiles({urlOf(locked), urlOf(mine)}, &progress, 1);
        auto final = progress.recording().finished();
        bool ok = progress.recording().processed() == std::vector<std::string>{urlOf(mine)} && !final.result &&
                  final.errorFiles == std::vector<std::string>{urlOf(locked)} && fs::exists(locked) &&
                  !fs::exists(mine);
        if (::setresuid(0, 0, 0) == 0) {
          // _exit runs no destructors, so the child's temporary tree has to be removed by hand,
          // after root is regained from the saved user ID.
          std::error_code ec;
          fs::remove_all(dir_.path(), ec);
        }
        ::_exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A home deep in the tree keeps every folder that holds it: none of them is
// deleted, shredded or moved, and the home with what it holds stays whole.
TEST(FileOperationsHomes, AFolderThatHoldsAHomeIsRefusedAsTheHomeIs) {
  testsupport::TempDir dir;
  const fs::path home = dir.path() / "srv/users/alice";
  dir.writeFile("srv/users/alice/notes.txt", "mine");
  auto loose = dir.writeFile("srv/users/loose.txt", "x");
  helper::HelperSettings settings{testsupport::kHelperInfoPlist};
  settings.homeFolders = helper::HomeFolders{home.string()};
  helper::Helper tool(platform::UniqueFd(), settings, nullptr, nullptr);

  std::vector<std::string> holders;
  // Walks up from alice through users and srv to the temporary folder and stops at that folder's
  // parent, giving four URLs.
  for (fs::path folder = home; folder != dir.path().parent_path(); folder = folder.parent_path())
    holders.push_back(urlOf(folder));
  for (int64_t kind : {1, 2, 4}) {
    RecordingProgress progress;
    testing::internal::CaptureStderr();
    tool.operationFiles(holders, &progress, kind);
    testing::internal::GetCapturedStderr();
    auto final = progress.recording().finished();
    EXPECT_FALSE(final.result) << "kind " << kind;
    // A move that succeeded would put a new path in this list, so equality with the request also
    // shows that nothing was moved.
    EXPECT_EQ(final.errorFiles, holders) << "kind " << kind;
    EXPECT_EQ(contentOf(home / "notes.txt"), "mine") << "kind " << kind;
  }
  // Beside the home, the helper works as ever.
  RecordingProgress progress;
  testing::internal::CaptureStderr();
  // The file lies in srv/users, a folder refused above, so the protection covers the folder itself
  // and not every item in it.
  tool.operationFiles({urlOf(loose)}, &progress, 1);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(progress.recording().finished().result);
  EXPECT_FALSE(fs::exists(loose));
}
