#include "platform/media/image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

#include "platform/media/image_downsampler.h"
#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace {

using platform::decodeGreyBitmap;
using testsupport::Picture;

std::vector<uint8_t> flat(uint8_t value) { return std::vector<uint8_t>(72, value); }

// Columns that darken from left to right in steps of 20 grey levels.
Picture steps(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<uint8_t>(230 - (x * 9 / width) * 20);
      picture.set(x, y, v, v, v);
    }
  return picture;
}

bool strictlyDarkerToTheRight(const std::vector<uint8_t>& grey) {
  for (int y = 0; y < 8; ++y)
    for (int x = 1; x < 9; ++x)
      if (grey[y * 9 + x - 1] <= grey[y * 9 + x]) return false;
  return true;
}

TEST(GreyDownsampler, GreyIsTheTruncatedWeightedSumOfEachCellsAverageColour) {
  const struct {
    const char* name;
    uint8_t rgba[4];
    uint8_t grey;
  } cases[] = {
      {"white", {255, 255, 255, 255}, 254},  // 76 + 150 + 28
      {"red", {255, 0, 0, 255}, 76},
      {"green", {0, 255, 0, 255}, 150},
      {"blue", {0, 0, 255, 255}, 28},
      {"transparent white is black", {255, 255, 255, 0}, 0},
      {"half transparent white", {255, 255, 255, 128}, 127},  // 38 + 75 + 14
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::GreyDownsampler sampler;
    sampler.reset(1, 1, 9, 8);
    sampler.addRow(0, c.rgba, 1, 4);
    EXPECT_EQ(sampler.grey(), flat(c.grey));
  }
}

TEST(GreyDownsampler, AveragesByAreaAndStretchesSmallPictures) {
  platform::GreyDownsampler sampler;
  sampler.reset(2, 1, 1, 1);  // two pixels into one cell
  const uint8_t row[] = {0, 0, 0, 200, 200, 200};
  sampler.addRow(0, row, 2, 3);
  EXPECT_EQ(sampler.grey(), std::vector<uint8_t>{100});  // average 100: 30 + 59 + 11

  // 3 source columns over 2 cells: the middle one is shared half and half.
  sampler.reset(3, 1, 2, 1);
  const uint8_t three[] = {0, 0, 0, 120, 120, 120, 240, 240, 240};
  sampler.addRow(0, three, 3, 3);
  const auto grey = sampler.grey();
  ASSERT_EQ(grey.size(), 2u);
  EXPECT_LT(grey[0], grey[1]);
}

class DecodeGreyBitmap : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  testsupport::TempDir dir;
};

TEST_F(DecodeGreyBitmap, FlatPicturesOfBothKindsGiveOneValue) {
  Picture grey(40, 30);
  grey.fill(128, 128, 128);
  ASSERT_TRUE(testsupport::writePng(path("flat.png"), grey));
  ASSERT_TRUE(testsupport::writeJpeg(path("flat.jpg"), grey, 95));
  ASSERT_TRUE(testsupport::writeJpeg(path("flat-grey.jpg"), grey, 95, /*grey=*/true));
  for (const char* name : {"flat.png", "flat.jpg", "flat-grey.jpg"}) {
    SCOPED_TRACE(name);
    auto bitmap = decodeGreyBitmap(path(name), 9, 8);
    ASSERT_TRUE(bitmap);
    // 128 -> 38 + 75 + 14
    for (uint8_t v : *bitmap) EXPECT_NEAR(v, 127, 1);
  }
}

TEST_F(DecodeGreyBitmap, OnePixelIsStretchedOverTheWholeBitmap) {
  Picture one(1, 1);
  one.set(0, 0, 255, 0, 0);
  ASSERT_TRUE(testsupport::writePng(path("one.png"), one));
  EXPECT_EQ(decodeGreyBitmap(path("one.png"), 9, 8), flat(76));
}

TEST_F(DecodeGreyBitmap, PicturesOfAnyShapeFillTheBitmapWithoutKeepingProportions) {
  const struct {
    const char* name;
    int width, height;
    bool jpeg;
  } cases[] = {
      {"steps.png", 9, 8, false},         {"banner.png", 900, 100, false}, {"strip.png", 90, 800, false},
      {"banner.jpg", 900, 100, true},     {"large.jpg", 1800, 1600, true}, {"tiny.jpg", 18, 16, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = steps(c.width, c.height);
    ASSERT_TRUE(c.jpeg ? testsupport::writeJpeg(path(c.name), picture, 95) : testsupport::writePng(path(c.name), picture));
    auto bitmap = decodeGreyBitmap(path(c.name), 9, 8);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->size(), 72u);
    EXPECT_TRUE(strictlyDarkerToTheRight(*bitmap));
  }
}

TEST_F(DecodeGreyBitmap, InterlacedPngGivesTheSameBitmap) {
  Picture picture(37, 23);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.set(x, y, static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), static_cast<uint8_t>((x * y) % 256));
  ASSERT_TRUE(testsupport::writePng(path("plain.png"), picture, false));
  ASSERT_TRUE(testsupport::writePng(path("interlaced.png"), picture, true));
  auto plain = decodeGreyBitmap(path("plain.png"), 9, 8);
  ASSERT_TRUE(plain);
  EXPECT_EQ(decodeGreyBitmap(path("interlaced.png"), 9, 8), plain);
}

TEST_F(DecodeGreyBitmap, FullyTransparentPngIsBlack) {
  Picture clear(20, 20);
  clear.fill(255, 255, 255, 0);
  ASSERT_TRUE(testsupport::writePng(path("clear.png"), clear));
  EXPECT_EQ(decodeGreyBitmap(path("clear.png"), 9, 8), flat(0));
}

TEST_F(DecodeGreyBitmap, FormatIsToldByContentNotName) {
  Picture picture(16, 16);
  picture.fill(0, 255, 0);
  ASSERT_TRUE(testsupport::writePng(path("really-a-png.jpg"), picture));
  EXPECT_EQ(decodeGreyBitmap(path("really-a-png.jpg"), 9, 8), flat(150));
}

// A PNG that declares a huge size in its header; its pixel data never follows.
std::string hugePngHeader(uint32_t width, uint32_t height) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
  };
  std::string ihdr = be32(width) + be32(height) + std::string{8, 2, 0, 0, 0};
  std::string idat = {0x78, 0x01};  // a zlib stream that has only begun
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat);
}

TEST_F(DecodeGreyBitmap, WhatCannotBeDecodedGivesNothing) {
  Picture picture(30, 20);
  picture.fill(10, 20, 30);
  ASSERT_TRUE(testsupport::writePng(path("small.png"), picture));
  ASSERT_TRUE(testsupport::writeJpeg(path("whole.jpg"), picture));
  std::ifstream in(path("whole.jpg"), std::ios::binary);
  std::string jpeg((std::istreambuf_iterator<char>(in)), {});
  dir.writeFile("header-only.jpg", jpeg.substr(0, 20));
  dir.writeFile("empty.jpg", "");
  dir.writeFile("text.jpg", "not a picture at all");
  dir.writeFile("huge.png", hugePngHeader(60000, 60000));
  dir.makeDir("folder.png");

  const struct {
    const char* name;
    uint64_t maxPixels;
  } cases[] = {
      {"missing.png", platform::kMaxPicturePixels}, {"empty.jpg", platform::kMaxPicturePixels},
      {"text.jpg", platform::kMaxPicturePixels},    {"header-only.jpg", platform::kMaxPicturePixels},
      {"huge.png", platform::kMaxPicturePixels},    {"folder.png", platform::kMaxPicturePixels},
      {"small.png", 599},  // 600 pixels, one over the cap
      {"whole.jpg", 599},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodeGreyBitmap(path(c.name), 9, 8, c.maxPixels));
  }
  EXPECT_TRUE(decodeGreyBitmap(path("small.png"), 9, 8, 600));
}

}  // namespace
