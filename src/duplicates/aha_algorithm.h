#pragma once
// AHAAlgorithm: the average colour of each block of a picture. The picture is
// drawn upright (its EXIF orientation, 1 to 8, applied) into a bitmap of its
// upright size, cut into n × n blocks, and each block's average red, green
// and blue is kept under its number, row × n + column. It belongs to an older
// way of comparing pictures; nothing in the scans calls it (they use
// DHAAlgorithm). Stateless, Qt-free, any thread.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace duplicates {

// A picture in memory: width × height pixels of red, green, blue and alpha
// (straight, not premultiplied), row by row from the top. A bitmap whose
// pixel buffer does not hold width × height × 4 bytes is no picture.
struct RgbaBitmap {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<uint8_t> pixels;

  bool valid() const;
};

class AHAAlgorithm {
 public:
  AHAAlgorithm() = delete;

  // Red, green and blue averages, each 0 to 255.
  using Averages = std::array<double, 3>;

  // The averages of the picture's blockCount × blockCount blocks. Block
  // borders fall at column c × width / n and row r × height / n of the
  // upright picture, so every pixel belongs to exactly one block. An
  // orientation outside 1...8 counts as 1 (as stored). Transparent areas
  // count as black, as in a premultiplied bitmap. Nothing for a blockCount
  // below 1 or a bitmap that is no picture; a block without pixels (more
  // blocks than pixels) averages 0.
  static std::map<int64_t, Averages> block_Osx_Getblocks(const RgbaBitmap& image, int64_t blockCount,
                                                         int64_t orientation);

  // The averages of the box (boxX, boxY, boxW, boxH) of an imageWidth ×
  // imageHeight bitmap; the part of the box outside the bitmap is left out.
  static Averages getBlock(const RgbaBitmap& bitmap, int64_t imageWidth, int64_t imageHeight, int64_t boxX,
                           int64_t boxY, int64_t boxW, int64_t boxH);

  // A cleared (transparent black) bitmap of that size; an empty one for a
  // size below 1 or one too large to hold.
  static RgbaBitmap MyCreateBitmapContext(int64_t width, int64_t heigth);

  static int64_t min(int64_t one, int64_t two);

  // p1 as a percentage of p2; 0 when p2 is 0.
  static double getPrecent(double p1, double p2);
};

}  // namespace duplicates
