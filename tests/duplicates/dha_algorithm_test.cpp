/*
 * Writes small pictures to real PNG files and hashes them through grayImage, so decoding, scaling
 * and comparing are tested in one go. Nine columns give eight neighbour pairs in each of eight
 * rows, hence 64 values, with 1 where the left pixel is brighter. A file that cannot be decoded
 * still gives 64 values, but random ones.
 */
#include "duplicates/dha_algorithm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace {

using duplicates::DHAAlgorithm;
using duplicates::PictureHash;
using testsupport::Picture;

class DifferenceHash : public ::testing::Test {
 protected:
  // A failed write is recorded but does not stop the test, and the path is returned either way.
  std::string png(const std::string& name, const Picture& picture) {
    auto p = (dir.path() / name).string();
    EXPECT_TRUE(testsupport::writePng(p, picture));
    return p;
  }
  testsupport::TempDir dir;
};

TEST_F(DifferenceHash, DecodedPicturesGiveZerosAndOnes) {
  Picture flat(50, 40);
  flat.fill(90, 120, 200);
  Picture darkening(9, 8);  // every column darker than its left neighbour
  // Red falls from 240 to 240 - 25 * 8 = 40, so it stays within a byte and all 64 comparisons find
  // the left pixel brighter.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x) darkening.set(x, y, static_cast<uint8_t>(240 - 25 * x), 0, 0);
  Picture one(1, 1);
  one.set(0, 0, 12, 34, 56);
  Picture clear(30, 30);
  clear.fill(255, 255, 255, 0);

  // The rows hold references to the pictures above, which must outlive the loop.
  const struct {
    const char* name;
    const Picture& picture;
    PictureHash expected;
  } cases[] = {
      {"flat.png", flat, PictureHash(64, 0)},
      {"one-pixel.png", one, PictureHash(64, 0)},
      {"transparent.png", clear, PictureHash(64, 0)},
      {"darkening.png", darkening, PictureHash(64, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DHAAlgorithm::grayImage(png(c.name, c.picture), 9, 8), c.expected);
  }
}

TEST_F(DifferenceHash, EachValueComparesAPixelWithItsLeftNeighbour) {
  // Row y alternates bright and dark columns, starting dark on even rows
  // and bright on odd rows: bits 0,1,0,1... and 1,0,1,0...
  Picture pattern(9, 8);
  // Filled row by row from x = 1, since the first column has no left neighbour. In row 0, x = 1 is
  // bright beside a dark pixel and gives 0, and x = 2 is dark beside a bright one and gives 1.
  PictureHash expected;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool bright = (x + y) % 2 == 1;
      pattern.set(x, y, bright ? 250 : 10, bright ? 250 : 10, bright ? 250 : 10);
      if (x > 0) expected.push_back((x + y) % 2 == 0 ? 1 : 0);  // left neighbour bright
    }
  }
  EXPECT_EQ(DHAAlgorithm::grayImage(png("pattern.png", pattern), 9, 8), expected);
  // Rows 5, 3 and 3, 9: 5 is above 3 and gives 1, 3 is below 9 and gives 0. The end of one row is
  // not compared with the start of the next.
  EXPECT_EQ(DHAAlgorithm::differenceHash(std::vector<uint8_t>{5, 3, 3, 9}, 2, 2), (PictureHash{1, 0}));
}

TEST_F(DifferenceHash, PicturesOfAnyShapeGive64Values) {
  for (auto [w, h] : {std::pair{900, 100}, std::pair{90, 800}, std::pair{2, 2}}) {
    Picture picture(w, h);
    picture.fill(1, 2, 3);
    EXPECT_EQ(DHAAlgorithm::grayImage(png("p.png", picture), 9, 8).size(), 64u);
  }
}

TEST_F(DifferenceHash, UndecodableFilesGetRandomValuesFromZeroToFour) {
  dir.writeFile("empty.jpg", "");
  dir.writeFile("text.jpg", "just some text");
  // The last name is never written, so a missing file is covered along with an empty one and one
  // that is no picture.
  const std::string cases[] = {"empty.jpg", "text.jpg", "missing.png"};
  for (const auto& name : cases) {
    SCOPED_TRACE(name);
    const auto path = (dir.path() / name).string();
    const auto first = DHAAlgorithm::grayImage(path, 9, 8);
    ASSERT_EQ(first.size(), 64u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int64_t v) { return v >= 0 && v <= 4; }));
    EXPECT_NE(DHAAlgorithm::grayImage(path, 9, 8), first);  // a fresh draw each time
  }
}

}  // namespace
