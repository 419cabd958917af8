// Two small pieces no scan calls: the SHA-1 text of a buffer and the
// conversion of a number array into whole numbers.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"

namespace {

using duplicates::DuplicateService;

TEST(DataConversion, GivesTheSha1DigestAsLowercaseHex) {
  EXPECT_EQ(DuplicateService::dataConversionToMD5String(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(DuplicateService::dataConversionToMD5String("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(DuplicateService::dataConversionToMD5String(std::string("a\0b", 3)).size(), 40u);

  // 2^32 - 1 bytes is one too many: reserved, never touched.
  const size_t tooLong = UINT32_MAX;
  void* area = ::mmap(nullptr, tooLong, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  EXPECT_EQ(DuplicateService::dataConversionToMD5String(std::string_view(static_cast<const char*>(area), tooLong)),
            "");
  ::munmap(area, tooLong);
}

TEST(OsxBlock, TurnsNumbersIntoWholeNumbers) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(duplicates::SimilarFolderInfo::getOsxBlock({0, 1, 4, 2.9, -2.9, 1e30, -kInf, std::nan("")}),
            (std::vector<int64_t>{0, 1, 4, 2, -2, std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min(), 0}));
  EXPECT_TRUE(duplicates::SimilarFolderInfo::getOsxBlock({}).empty());
}

}  // namespace
