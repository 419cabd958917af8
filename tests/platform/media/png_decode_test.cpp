// PNG pictures of every colour type and depth decode to the grey bitmap an
// exact area average of their pixels gives, within one grey level, and the
// quick whole-file path gives what libspng gives.
#include <png.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "platform/media/image.h"
#include "support/picture_files.h"
#include "support/temp_dir.h"

namespace {

using testsupport::Picture;

enum class Kind { rgb8, rgba8, grey8, greyAlpha8, palette, paletteAlpha, rgb16, grey1 };

// What a picture of `kind` can hold: the values a correct decoder gives back.
Picture representable(Picture picture, Kind kind) {
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    uint8_t* p = &picture.rgba[i];
    const bool grey = kind == Kind::grey8 || kind == Kind::greyAlpha8 || kind == Kind::grey1;
    if (grey) p[1] = p[2] = p[0];
    if (kind == Kind::grey1) p[0] = p[1] = p[2] = p[0] >= 128 ? 255 : 0;
    if (kind == Kind::palette || kind == Kind::paletteAlpha)
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] / 51 * 51);  // a 6 × 6 × 6 cube
    const bool alpha = kind == Kind::rgba8 || kind == Kind::greyAlpha8 || kind == Kind::paletteAlpha;
    if (!alpha) p[3] = 255;
    if (kind == Kind::paletteAlpha) p[3] = p[0] == 0 ? 0 : 255;  // one transparent colour
  }
  return picture;
}

bool writeAs(const std::string& path, const Picture& picture, Kind kind, bool interlaced) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  const int colourType = kind == Kind::rgb8 || kind == Kind::rgb16 ? PNG_COLOR_TYPE_RGB
                         : kind == Kind::rgba8                     ? PNG_COLOR_TYPE_RGBA
                         : kind == Kind::grey8 || kind == Kind::grey1 ? PNG_COLOR_TYPE_GRAY
                         : kind == Kind::greyAlpha8                ? PNG_COLOR_TYPE_GRAY_ALPHA
                                                                   : PNG_COLOR_TYPE_PALETTE;
  const int depth = kind == Kind::rgb16 ? 16 : kind == Kind::grey1 ? 1 : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), depth,
               colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  for (int i = 0; i < 216; ++i) {
    palette.push_back({static_cast<png_byte>(i / 36 * 51), static_cast<png_byte>(i / 6 % 6 * 51),
                       static_cast<png_byte>(i % 6 * 51)});
    paletteAlpha.push_back(i / 36 == 0 ? 0 : 255);
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (kind == Kind::paletteAlpha)
      png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  if (depth == 16) png_set_swap(png);  // rows below are little-endian

  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 8);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < picture.height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        switch (kind) {
          case Kind::rgb8: std::copy(p, p + 3, &row[x * 3]); break;
          case Kind::rgba8: std::copy(p, p + 4, &row[x * 4]); break;
          case Kind::grey8: row[x] = p[0]; break;
          case Kind::greyAlpha8: row[x * 2] = p[0], row[x * 2 + 1] = p[3]; break;
          case Kind::palette:
          case Kind::paletteAlpha: row[x] = static_cast<png_byte>(p[0] / 51 * 36 + p[1] / 51 * 6 + p[2] / 51); break;
          case Kind::rgb16:
            for (int c = 0; c < 3; ++c) row[x * 6 + c * 2] = p[c], row[x * 6 + c * 2 + 1] = p[c];  // v × 257
            break;
          case Kind::grey1:
            if (p[0]) row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
            break;
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The 9 × 8 grey bitmap of an exact, area-weighted average of the
// premultiplied pixels of each cell.
std::vector<uint8_t> referenceGrey(const Picture& picture) {
  constexpr int kWidth = 9, kHeight = 8;
  auto overlap = [](int index, int sourceLength, int length, int cell) {
    const double scale = static_cast<double>(length) / sourceLength;
    return std::max(0.0, std::min((index + 1) * scale, cell + 1.0) - std::max(index * scale, double(cell)));
  };
  std::vector<uint8_t> grey;
  for (int cy = 0; cy < kHeight; ++cy)
    for (int cx = 0; cx < kWidth; ++cx) {
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int y = 0; y < picture.height; ++y) {
        const double wy = overlap(y, picture.height, kHeight, cy);
        if (wy == 0) continue;
        for (int x = 0; x < picture.width; ++x) {
          const double w = wy * overlap(x, picture.width, kWidth, cx);
          if (w == 0) continue;
          const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * p[3] / 255.0;
          weight += w;
        }
      }
      auto channel = [&](int c) { return static_cast<double>(std::lround(sum[c] / weight)); };
      grey.push_back(static_cast<uint8_t>(std::trunc(channel(0) * 0.3) + std::trunc(channel(1) * 0.59) +
                                          std::trunc(channel(2) * 0.11)));
    }
  return grey;
}

Picture withAlphaWaves(Picture picture) {
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3] = static_cast<uint8_t>((x * 5 + y * 3) % 256);
  return picture;
}

// Every colour type and depth; the interlaced and 1-bit ones take libspng
// even when the whole-file path is on.
struct PngCase {
  const char* name;
  Kind kind;
  int width, height;
  bool interlaced;
};
constexpr PngCase kCases[] = {
    {"rgb wide", Kind::rgb8, 1603, 97, false},   {"rgb interlaced", Kind::rgb8, 211, 150, true},
    {"rgba", Kind::rgba8, 300, 221, false},      {"rgba interlaced", Kind::rgba8, 77, 64, true},
    {"grey", Kind::grey8, 640, 480, false},      {"grey and alpha", Kind::greyAlpha8, 129, 300, false},
    {"palette", Kind::palette, 333, 250, false}, {"palette with a clear colour", Kind::paletteAlpha, 200, 90, true},
    {"16 bits", Kind::rgb16, 150, 101, false},   {"1 bit", Kind::grey1, 95, 70, false},
    {"narrower than the grid", Kind::rgb8, 5, 3, false},
};

// The case's picture, as its PNG can hold it, written to `path`.
Picture writeCase(const PngCase& c, const std::string& path) {
  Picture scene = testsupport::makeScene(static_cast<uint32_t>(c.width * 31 + c.height), c.width, c.height);
  Picture picture = representable(withAlphaWaves(scene), c.kind);
  EXPECT_TRUE(writeAs(path, picture, c.kind, c.interlaced));
  return picture;
}

TEST(PngDecode, EveryColourTypeAndDepthGivesTheAreaAverageWithinOneGreyLevel) {
  testsupport::TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.path() / "p.png").string();
    const Picture picture = writeCase(c, path);
    const auto grey = platform::decodeGreyBitmap(path, 9, 8);
    ASSERT_TRUE(grey);
    const auto expected = referenceGrey(picture);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR((*grey)[i], expected[i], 1) << "cell " << i;
  }
}

// The whole-file path gives libspng's bitmap within one grey level.
TEST(PngDecode, WholeFilePathMatchesLibspng) {
  testsupport::TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.path() / "p.png").string();
    writeCase(c, path);
    platform::setPngWholePathForTesting(false);
    const auto viaLibspng = platform::decodeGreyBitmap(path, 9, 8);
    platform::setPngWholePathForTesting(true);
    const auto whole = platform::decodeGreyBitmap(path, 9, 8);
    ASSERT_TRUE(viaLibspng && whole);
    for (size_t i = 0; i < whole->size(); ++i) EXPECT_NEAR((*whole)[i], (*viaLibspng)[i], 1) << "cell " << i;
  }
}

}  // namespace
