#include "duplicates/file_hash.h"

#include <gtest/gtest.h>

#include "platform/media/md5.h"
#include "support/temp_dir.h"

namespace {

using duplicates::FileHash;

std::string patterned(size_t size) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131) ^ (i >> 9));
  return content;
}

TEST(FileHash, DigestsTheWholeContentWhateverItsLength) {
  testsupport::TempDir dir;
  EXPECT_EQ(FileHash::md5HashOfFileAtPath(dir.writeFile("empty").string()), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FileHash::md5HashOfFileAtPath(dir.writeFile("abc", "abc").string()), "900150983cd24fb0d6963f7d28e17f72");
  for (size_t size : {4096, 4097, 65536, 65537, 300001}) {
    SCOPED_TRACE(size);
    const auto content = patterned(size);
    const auto digest = FileHash::md5HashOfFileAtPath(dir.writeFile("f", content).string());
    EXPECT_EQ(digest, platform::md5Hex(content));
    EXPECT_EQ(digest.size(), 32u);
  }
}

TEST(FileHash, OneByteOfDifferenceChangesTheDigestAndNamesDoNot) {
  testsupport::TempDir dir;
  auto content = patterned(10000);
  auto a = FileHash::md5HashOfFileAtPath(dir.writeFile("a", content).string());
  EXPECT_EQ(FileHash::md5HashOfFileAtPath(dir.writeFile("other name", content).string()), a);
  content[9999] ^= 1;
  EXPECT_NE(FileHash::md5HashOfFileAtPath(dir.writeFile("b", content).string()), a);
}

TEST(FileHash, UnreadableGivesEmptyText) {
  testsupport::TempDir dir;
  EXPECT_EQ(FileHash::md5HashOfFileAtPath((dir.path() / "missing").string()), "");
  EXPECT_EQ(FileHash::md5HashOfFileAtPath(dir.makeDir("folder").string()), "");
}

TEST(FileHash, TheGenericFormIsDrivenByItsContext) {
  testsupport::TempDir dir;
  const auto path = dir.writeFile("f", patterned(70000)).string();
  // A two-byte "digest": the byte count modulo 65536, big-endian.
  uint64_t count = 0;
  int starts = 0;
  duplicates::FileHashComputationContext context{
      .startDigest = [&] { count = 0, ++starts; },
      .addBytes = [&](const uint8_t*, uint32_t length) { count += length; },
      .finishDigest = [&](uint8_t* out) { out[0] = (count >> 8) & 0xFF, out[1] = count & 0xFF; },
      .digestSize = 2,
  };
  EXPECT_EQ(FileHash::hashOfFileAtPath(path, context), "1170");  // 70000 % 65536 = 0x1170
  EXPECT_EQ(starts, 1);
}

}  // namespace
