/*
 * Reduces a picture to a grid of average colours. block_Osx_Getblocks() copies each source pixel
 * to its upright place in a premultiplied bitmap from MyCreateBitmapContext(), computes the grid's
 * borders in whole pixels and lets getBlock() average each box. RgbaBitmap::valid() guards the
 * pixel indexing: it ties the buffer's length to the stated size.
 */
#include "duplicates/aha_algorithm.h"

#include <algorithm>
#include <limits>

namespace duplicates {
namespace {

// Pictures beyond this many pixels are not drawn: the bitmap would not fit.
constexpr int64_t kMaxPixels = 200'000'000;

struct Point {
  int64_t x;
  int64_t y;
};

// Where source pixel (x, y) of a w × h picture lands once it is drawn
// upright, by EXIF orientation.
Point upright(int64_t x, int64_t y, int64_t w, int64_t h, int64_t orientation) {
  // In a 3 × 2 picture with orientation 6, pixel (0, 0) lands at (1, 0), the top right of the 2 ×
  // 3 result, and (2, 1) lands at (0, 2), its bottom left.
  switch (orientation) {
    case 2: return {w - 1 - x, y};          // mirrored
    case 3: return {w - 1 - x, h - 1 - y};  // upside down
    case 4: return {x, h - 1 - y};          // mirrored upside down
    case 5: return {y, x};                  // mirrored, turned
    case 6: return {h - 1 - y, x};          // turned a quarter clockwise
    case 7: return {h - 1 - y, w - 1 - x};  // mirrored, turned the other way
    case 8: return {y, w - 1 - x};          // turned a quarter anticlockwise
    default: return {x, y};
  }
}

// start + length (length > 0) within 0...limit, without overflowing.
int64_t endOf(int64_t start, int64_t length, int64_t limit) {
  int64_t end = 0;
  // With a positive length the sum can overflow only upwards, so the limit is the right answer.
  // For a limit of 100, 90 + 20 gives 100 and -30 + 10 gives 0.
  if (__builtin_add_overflow(start, length, &end)) return limit;
  return std::clamp<int64_t>(end, 0, limit);
}

uint8_t premultiplied(uint8_t channel, uint8_t alpha) {
  // Adding 127 rounds to the nearest value: channel 3 at alpha 128 is 384 / 255, which becomes 2
  // where plain division would give 1.
  return static_cast<uint8_t>((static_cast<unsigned>(channel) * alpha + 127) / 255);
}

}  // namespace

bool RgbaBitmap::valid() const {
  // Dividing the limit avoids overflow in width × height. At height 20,000 the widest picture
  // allowed is 10,000.
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) return false;
  return pixels.size() == static_cast<size_t>(width * height * 4);
}

std::map<int64_t, AHAAlgorithm::Averages> AHAAlgorithm::block_Osx_Getblocks(const RgbaBitmap& image,
                                                                            int64_t blockCount,
                                                                            int64_t orientation) {
  std::map<int64_t, Averages> blocks;
  if (blockCount < 1 || !image.valid()) return blocks;
  if (orientation < 1 || orientation > 8) orientation = 1;
  // Orientations 5 to 8 swap the sides: 4000 × 3000 as stored becomes 3000 × 4000.
  const bool turned = orientation >= 5;
  const int64_t width = turned ? image.height : image.width;
  const int64_t height = turned ? image.width : image.height;

  // This cannot come back empty: the picture passed the same pixel limit, and swapping the sides
  // keeps the product.
  RgbaBitmap context = MyCreateBitmapContext(width, height);
  for (int64_t y = 0; y < image.height; ++y) {
    for (int64_t x = 0; x < image.width; ++x) {
      const uint8_t* from = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
      const Point to = upright(x, y, image.width, image.height, orientation);
      uint8_t* into = &context.pixels[static_cast<size_t>((to.y * width + to.x) * 4)];
      for (int c = 0; c < 3; ++c) into[c] = premultiplied(from[c], from[3]);
      into[3] = from[3];
    }
  }

  // blockCount may exceed the picture; the products stay far from overflow
  // because both factors are at most kMaxPixels.
  const int64_t n = min(blockCount, std::numeric_limits<int32_t>::max());
  for (int64_t row = 0; row < n; ++row) {
    // A block's bottom is the next one's top, so rounding leaves no gap. Height 10 in 4 rows gives
    // borders 0, 2, 5, 7, 10; height 2 gives 0, 0, 1, 1, 2, where two rows are empty.
    const int64_t top = row * height / n;
    const int64_t bottom = (row + 1) * height / n;
    for (int64_t column = 0; column < n; ++column) {
      const int64_t left = column * width / n;
      const int64_t right = (column + 1) * width / n;
      blocks[row * n + column] = getBlock(context, width, height, left, top, right - left, bottom - top);
    }
  }
  return blocks;
}

AHAAlgorithm::Averages AHAAlgorithm::getBlock(const RgbaBitmap& bitmap, int64_t imageWidth, int64_t imageHeight,
                                              int64_t boxX, int64_t boxY, int64_t boxW, int64_t boxH) {
  Averages averages{0, 0, 0};
  // The index below uses imageWidth as the row length, so it has to match the bitmap's own.
  if (!bitmap.valid() || bitmap.width != imageWidth || bitmap.height != imageHeight) return averages;
  if (boxW <= 0 || boxH <= 0) return averages;
  const int64_t left = std::clamp<int64_t>(boxX, 0, imageWidth);
  const int64_t top = std::clamp<int64_t>(boxY, 0, imageHeight);
  // Measured from the unclamped start: a box at -5 of width 8 covers columns 0 to 2, not 0 to 7.
  const int64_t right = endOf(boxX, boxW, imageWidth);
  const int64_t bottom = endOf(boxY, boxH, imageHeight);
  if (left >= right || top >= bottom) return averages;

  // A full-size picture can add up to 200 million × 255, about 51 billion, which is beyond 32
  // bits.
  std::array<uint64_t, 3> sums{0, 0, 0};
  for (int64_t y = top; y < bottom; ++y) {
    for (int64_t x = left; x < right; ++x) {
      const uint8_t* pixel = &bitmap.pixels[static_cast<size_t>((y * imageWidth + x) * 4)];
      for (int c = 0; c < 3; ++c) sums[c] += pixel[c];
    }
  }
  const double count = static_cast<double>((right - left) * (bottom - top));
  for (int c = 0; c < 3; ++c) averages[c] = static_cast<double>(sums[c]) / count;
  return averages;
}

RgbaBitmap AHAAlgorithm::MyCreateBitmapContext(int64_t width, int64_t heigth) {
  RgbaBitmap bitmap{.width = width, .height = heigth, .pixels = {}};
  // The same limit as valid(), so what this returns is either a valid bitmap or the empty one that
  // valid() rejects.
  if (width <= 0 || heigth <= 0 || width > kMaxPixels / heigth) return RgbaBitmap{};
  bitmap.pixels.assign(static_cast<size_t>(width * heigth * 4), 0);
  return bitmap;
}

int64_t AHAAlgorithm::min(int64_t one, int64_t two) { return one < two ? one : two; }

double AHAAlgorithm::getPrecent(double p1, double p2) { return p2 == 0 ? 0 : p1 / p2 * 100; }

}  // namespace duplicates
