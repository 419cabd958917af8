/*
 * Checks that shredding overwrites a regular file in place, and that it refuses anything else
 * without output or side effects. Each test builds its entries in a temporary folder and calls
 * shred_file through a helper that returns both the result code and the captured standard output.
 * Contents are read back through a second hard link or the link's target, so the tests see the
 * data itself and not just the name that was shredded.
 */
#include "helper/shredder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/no_follow_fs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Uses the path relative to the root, because openFolder takes single folder names: /tmp/x becomes
// tmp and x.
std::vector<std::string> componentsOf(const fs::path& path) {
  std::vector<std::string> components;
  for (const auto& part : path.relative_path()) components.push_back(part.string());
  return components;
}

// Reads at explicit offsets, so it starts at byte 0 whatever the descriptor's own position is; end
// of file and a read error both end the loop.
std::string readAll(int fd) {
  std::string content;
  char buffer[65536];
  off_t offset = 0;
  for (ssize_t n; (n = ::pread(fd, buffer, sizeof(buffer), offset)) > 0; offset += n) content.append(buffer, n);
  return content;
}

struct Shredded {
  int code;
  std::string printed;
};

// shred_file gets an open folder and a bare entry name, not a path, so the folder descriptor must
// stay open until the call returns.
Shredded shred(const testsupport::TempDir& dir, const std::string& name) {
  auto folder = platform::nofollow::openFolder(componentsOf(dir.path()));
  testing::internal::CaptureStdout();
  int code = helper::shred_file(folder.get(), name);
  return {code, testing::internal::GetCapturedStdout()};
}

}  // namespace

TEST(Shredder, OverwritesEveryByteInPlaceAndKeepsTheLength) {
  // The sizes cover an empty file, a single byte, exactly one pattern, and two and a half
  // patterns, which ends in a partial block.
  for (size_t size : {size_t{0}, size_t{1}, helper::kShredPatternSize, helper::kShredPatternSize * 5 / 2}) {
    testsupport::TempDir dir;
    const std::string original(size, 'A');
    auto path = dir.writeFile("file", original);
    // A second name for the same data, opened before: it must see the new bytes.
    fs::create_hard_link(path, dir.path() / "other-link");
    platform::UniqueFd before(::open((dir.path() / "other-link").c_str(), O_RDONLY | O_CLOEXEC));

    auto result = shred(dir, "file");
    EXPECT_EQ(result.code, helper::kShredDone) << size;
    EXPECT_EQ(result.printed, "- - - - -\npass_count: 1\n");
    std::string now = readAll(before.get());
    ASSERT_EQ(now.size(), size);
    // An empty file cannot change, and one new byte might happen to equal the old one, so only
    // longer files must differ.
    if (size >= 4) {
      EXPECT_NE(now, original) << size;
    }
    EXPECT_EQ(fs::file_size(path), size) << "not removed: that is the caller's step";
    if (size > helper::kShredPatternSize * 2) {
      EXPECT_EQ(now.substr(0, helper::kShredPatternSize),
                now.substr(helper::kShredPatternSize, helper::kShredPatternSize))
          << "one pattern for every block";
    }
  }
}

TEST(Shredder, TouchesNothingButARegularFile) {
  testsupport::TempDir dir;
  dir.writeFile("outside/target.txt", "precious");
  dir.makeDir("folder");
  fs::create_symlink(dir.path() / "outside/target.txt", dir.path() / "link");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  // Making a device node needs privileges, so that case runs only when mknod succeeded.
  bool haveDevice = ::mknod((dir.path() / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

  for (const char* name : {"folder", "link", "fifo", "missing"}) {
    auto result = shred(dir, name);
    EXPECT_EQ(result.code, helper::kShredOpenFailed) << name;
    EXPECT_EQ(result.printed, "") << name;
  }
  if (haveDevice) {
    EXPECT_EQ(shred(dir, "device").code, helper::kShredOpenFailed);
  }
  std::ifstream target(dir.path() / "outside/target.txt");
  std::string content((std::istreambuf_iterator<char>(target)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "precious");
  EXPECT_FALSE(fs::exists(dir.path() / "missing")) << "a missing file is never created";
}
