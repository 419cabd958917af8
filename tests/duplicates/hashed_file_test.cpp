#include "duplicates/hashed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "duplicates/duplicate_hashing.h"
#include "duplicates/file_hash.h"
#include "platform/media/md5.h"
#include "support/temp_dir.h"

namespace {

using duplicates::HashedFile;
using duplicates::kPrefixBytes;

std::string patterned(size_t size, int seed = 0) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + seed) ^ (i >> 9));
  return content;
}

void append(const std::filesystem::path& file, const std::string& more) {
  std::ofstream(file, std::ios::binary | std::ios::app).write(more.data(), static_cast<std::streamsize>(more.size()));
}

std::string hex(const platform::Md5::Digest& digest) { return platform::toHex(digest.data(), digest.size()); }

// The screen and the digest share one descriptor; a file that grows in
// between is digested whole, as a fresh read of it would be.
TEST(HashedFile, AFileThatGrowsAfterTheScreenIsDigestedWhole) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    size_t before, grown;
    bool wholeAtScreen;
  } cases[] = {
      {"all head, then longer", 100, 50, true},
      {"exactly one block, then one byte more", kPrefixBytes, 1, true},
      {"longer than a block", 10000, 5000, false},
      {"longer than a read chunk", 300000, 70000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.writeFile("f", patterned(c.before));
    HashedFile opened(file.string());
    ASSERT_TRUE(opened.isOpen());
    std::vector<uint8_t> head(kPrefixBytes);
    bool wholeFile = false;
    EXPECT_EQ(opened.readHead(head.data(), head.size(), wholeFile), static_cast<int64_t>(std::min(c.before, head.size())));
    EXPECT_EQ(wholeFile, c.wholeAtScreen);

    append(file, patterned(c.grown, 7));
    const auto digest = opened.digest();
    ASSERT_TRUE(digest);
    EXPECT_EQ(hex(*digest), platform::md5Hex(patterned(c.before) + patterned(c.grown, 7)));
    EXPECT_EQ(hex(*digest), duplicates::FileHash::md5HashOfFileAtPath(file.string()));
  }
}

TEST(HashedFile, ComparesWholeContentsAndRefusesWhatIsNoRegularFile) {
  testsupport::TempDir dir;
  const auto a = dir.writeFile("a", patterned(200000));
  const auto b = dir.writeFile("b", patterned(200000));
  HashedFile first(a.string()), second(b.string());
  EXPECT_TRUE(first.sameContent(second));
  append(b, "x");  // one byte longer than its twin now
  EXPECT_FALSE(first.sameContent(second));

  std::filesystem::create_symlink(a, dir.path() / "link");
  EXPECT_FALSE(HashedFile((dir.path() / "link").string()).isOpen());
  EXPECT_FALSE(HashedFile(dir.makeDir("folder").string()).isOpen());
  EXPECT_FALSE(HashedFile((dir.path() / "missing").string()).isOpen());
}

// A bucket file is opened as the walk saw it, without asking again; whatever
// was swapped in at its path since is still never read as content.
TEST(HashedFile, AFileTakenAsWalkedReadsOnlyARegularFile) {
  testsupport::TempDir dir;
  const auto target = dir.writeFile("grown", patterned(5000));
  dir.writeFile("shrunk", patterned(kPrefixBytes));
  std::filesystem::create_symlink(target, dir.path() / "link");
  dir.makeDir("folder");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  const platform::FileIdentity walked{1, 2};
  const auto block = static_cast<int64_t>(kPrefixBytes);
  const struct {
    const char* name;
    int64_t walkedSize;
    int64_t headBytes;  // -1: nothing read
    bool wholeFile;
  } cases[] = {
      // Whether more follows the first block may be taken from the walk; a
      // wrong "more" costs a longer read, never a wrong digest.
      {"grown", 5000, block, false},
      {"grown", block, block, false},  // walked at one block: the probe finds more
      {"shrunk", 5000, block, false},
      {"link", 5000, -1, false},
      {"folder", 5000, -1, false},
      {"pipe", 5000, -1, false},  // no writer: must not block
      {"missing", 5000, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HashedFile file((dir.path() / c.name).c_str(), walked, c.walkedSize);
    std::vector<uint8_t> head(kPrefixBytes);
    bool wholeFile = true;
    EXPECT_EQ(file.readHead(head.data(), head.size(), wholeFile), c.headBytes);
    EXPECT_EQ(wholeFile, c.wholeFile);
    if (c.headBytes < 0) continue;
    EXPECT_TRUE(file.identity() == walked);
    const auto digest = file.digest();
    ASSERT_TRUE(digest);
    EXPECT_EQ(hex(*digest), platform::md5Hex(patterned(std::string_view(c.name) == "grown" ? 5000 : kPrefixBytes)));
  }
}

// A file opened again is the one first opened, or nothing.
TEST(HashedFile, ReopenRefusesAFileSwappedInMeanwhile) {
  testsupport::TempDir dir;
  const auto file = dir.writeFile("f", "first");
  HashedFile opened(file.string());
  opened.close();
  EXPECT_TRUE(opened.reopen(file.string()));
  opened.close();
  // The first file lives on under another name, so its inode is not reused.
  std::filesystem::create_hard_link(file, dir.path() / "kept");
  dir.writeFile("other", "second");
  std::filesystem::rename(dir.path() / "other", file);
  EXPECT_FALSE(opened.reopen(file.string()));
}

}  // namespace
