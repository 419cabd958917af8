#include "duplicates/hashed_file.h"

#include <gtest/gtest.h>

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
