#include "platform/media/md5.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

using platform::md5Hex;
using platform::readFileChunks;

TEST(Md5, KnownVectors) {
  // RFC 1321, appendix A.5.
  const struct {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(md5Hex(c.input), c.digest);
  }
}

TEST(Md5, StreamingEqualsOneShotAndResetStartsAfresh) {
  platform::Md5 md5;
  md5.update("garbage", 7);
  md5.reset();
  md5.update("message ", 8);
  md5.update("digest", 6);
  auto digest = md5.finish();
  EXPECT_EQ(platform::toHex(digest.data(), digest.size()), "f96b697d7cb7938d525a2f31aaf161d0");
}

std::string readAll(const std::string& path, uint64_t limit, bool* ok, bool* reachedEnd) {
  std::string out;
  *ok = readFileChunks(
      path, [&out](const uint8_t* bytes, size_t length) { out.append(reinterpret_cast<const char*>(bytes), length); },
      limit, reachedEnd);
  return out;
}

TEST(ReadFileChunks, ReadsWholeFilesAcrossChunkBoundaries) {
  testsupport::TempDir dir;
  for (size_t size : {0, 1, 4095, 4096, 4097, 65535, 65536, 65537, 200000}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 31 + i / 7);
    auto path = dir.writeFile("f" + std::to_string(size), content).string();
    bool ok = false, end = false;
    EXPECT_EQ(readAll(path, UINT64_MAX, &ok, &end), content);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(end);
  }
}

TEST(ReadFileChunks, StopsAtTheLimitAndTellsWhetherTheFileEndsThere) {
  testsupport::TempDir dir;
  auto path = dir.writeFile("f", "0123456789").string();
  const struct {
    uint64_t limit;
    std::string expected;
    bool reachedEnd;
  } cases[] = {{1, "0", false}, {9, "012345678", false}, {10, "0123456789", true}, {11, "0123456789", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    bool ok = false, end = false;
    EXPECT_EQ(readAll(path, c.limit, &ok, &end), c.expected);
    EXPECT_TRUE(ok);
    EXPECT_EQ(end, c.reachedEnd);
  }
}

TEST(ReadFileChunks, RefusesWhatIsNoReadableRegularFile) {
  testsupport::TempDir dir;
  auto fifo = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cases[] = {(dir.path() / "missing").string(), dir.makeDir("folder").string(), fifo};
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    bool ok = true, end = true;
    EXPECT_EQ(readAll(path, UINT64_MAX, &ok, &end), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(end);
  }
}

TEST(ReadFileChunks, RefusesAFileWithoutReadPermission) {
  testsupport::TempDir dir;
  auto path = dir.writeFile("secret", "x").string();
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Root reads anything: check as an unprivileged user in a child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const bool ok = readFileChunks(path, [](const uint8_t*, size_t) {});
    ::_exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileIdentity, NamesOfOneFileShareItAndCopiesDoNot) {
  testsupport::TempDir dir;
  const auto file = dir.writeFile("file", "x");
  const auto copy = dir.writeFile("copy", "x");
  std::filesystem::create_hard_link(file, dir.path() / "hard");
  std::filesystem::create_symlink(file, dir.path() / "soft");

  const auto identity = platform::fileIdentity(file.string());
  ASSERT_TRUE(identity);
  EXPECT_EQ(platform::fileIdentity((dir.path() / "hard").string()), identity);
  EXPECT_NE(platform::fileIdentity(copy.string()), identity);
  // A link is an entry of its own, not its target.
  EXPECT_NE(platform::fileIdentity((dir.path() / "soft").string()), identity);
  EXPECT_FALSE(platform::fileIdentity((dir.path() / "missing").string()));
  EXPECT_FALSE(platform::fileIdentity(""));
}

}  // namespace
