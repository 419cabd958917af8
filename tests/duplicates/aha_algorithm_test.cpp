#include "duplicates/aha_algorithm.h"

#include <gtest/gtest.h>

namespace {

using duplicates::AHAAlgorithm;
using duplicates::RgbaBitmap;
using Averages = AHAAlgorithm::Averages;

// A w × h picture whose pixel (x, y) is red x, green y, blue 7, opaque.
RgbaBitmap coordinates(int64_t w, int64_t h) {
  RgbaBitmap image = AHAAlgorithm::MyCreateBitmapContext(w, h);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      uint8_t* p = &image.pixels[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  return image;
}

TEST(AverageHash, BlocksOfTheUprightPicture) {
  // 4 × 2: two blocks per side make four 2 × 1 blocks.
  const RgbaBitmap image = coordinates(4, 2);
  auto blocks = AHAAlgorithm::block_Osx_Getblocks(image, 2, 1);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0], (Averages{0.5, 0, 7}));
  EXPECT_EQ(blocks[1], (Averages{2.5, 0, 7}));
  EXPECT_EQ(blocks[2], (Averages{0.5, 1, 7}));
  EXPECT_EQ(blocks[3], (Averages{2.5, 1, 7}));

  // Turned a quarter clockwise (6) it stands 2 × 4: the top-left block holds
  // the bottom-left source pixels (x 0 and 1, y 1).
  blocks = AHAAlgorithm::block_Osx_Getblocks(image, 2, 6);
  EXPECT_EQ(blocks[0], (Averages{0.5, 1, 7}));
  EXPECT_EQ(blocks[3], (Averages{2.5, 0, 7}));
  // Upside down (3) the top-left block holds the bottom-right pixels.
  EXPECT_EQ(AHAAlgorithm::block_Osx_Getblocks(image, 2, 3)[0], (Averages{2.5, 1, 7}));
  // An unknown orientation is as stored.
  EXPECT_EQ(AHAAlgorithm::block_Osx_Getblocks(image, 2, 42), AHAAlgorithm::block_Osx_Getblocks(image, 2, 1));
}

TEST(AverageHash, EdgesAndPieces) {
  RgbaBitmap clear = AHAAlgorithm::MyCreateBitmapContext(2, 2);
  for (size_t i = 0; i < clear.pixels.size(); i += 4) clear.pixels[i] = 200;  // red, but fully transparent
  EXPECT_EQ(AHAAlgorithm::block_Osx_Getblocks(clear, 1, 1)[0], (Averages{0, 0, 0}));

  const RgbaBitmap tiny = coordinates(1, 1);
  auto blocks = AHAAlgorithm::block_Osx_Getblocks(tiny, 3, 1);  // more blocks than pixels
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[8], (Averages{0, 0, 7}));
  EXPECT_TRUE(AHAAlgorithm::block_Osx_Getblocks(tiny, 0, 1).empty());
  EXPECT_TRUE(AHAAlgorithm::block_Osx_Getblocks(RgbaBitmap{.width = 2, .height = 2, .pixels = {1, 2}}, 1, 1).empty());

  const RgbaBitmap image = coordinates(4, 2);
  EXPECT_EQ(AHAAlgorithm::getBlock(image, 4, 2, 3, 1, 10, 10), (Averages{3, 1, 7}));  // clipped to the bitmap
  EXPECT_EQ(AHAAlgorithm::getBlock(image, 4, 2, 9, 0, 1, 1), (Averages{0, 0, 0}));
  EXPECT_TRUE(AHAAlgorithm::MyCreateBitmapContext(0, 5).pixels.empty());
  EXPECT_EQ(AHAAlgorithm::min(3, -2), -2);
  EXPECT_DOUBLE_EQ(AHAAlgorithm::getPrecent(1, 4), 25);
  EXPECT_DOUBLE_EQ(AHAAlgorithm::getPrecent(1, 0), 0);
}

}  // namespace
