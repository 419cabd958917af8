/*
 * Turns a picture file into (width - 1) × height comparison values. grayImage decodes the file to
 * grey bytes for differenceHash, or falls back to undecodableHash, whose result has the same
 * length.
 */
#include "duplicates/dha_algorithm.h"

#include <random>

#include "platform/media/image.h"

namespace duplicates {

PictureHash DHAAlgorithm::differenceHash(const std::vector<uint8_t>& grey, int width, int height) {
  PictureHash hash;
  if (width <= 0 || height <= 0 || grey.size() < static_cast<size_t>(width) * height) return hash;
  hash.reserve(static_cast<size_t>(width - 1) * height);
  // One pass over the rows laid end to end: the 3 × 2 bitmap 9 5 5, 1 4 2 gives 1 0, 0 1, since
  // equal neighbours count as 0.
  for (size_t p = 1; p < static_cast<size_t>(width) * height; ++p) {
    if (p % width == 0) continue;  // the first pixel of a row has no left neighbour
    hash.push_back(grey[p - 1] > grey[p] ? 1 : 0);
  }
  return hash;
}

PictureHash DHAAlgorithm::undecodableHash(int width, int height) {
  // One generator per thread, so hashing queues running at once share no state.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int64_t> value(0, 4);
  PictureHash hash;
  if (width <= 0 || height <= 0) return hash;
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    if (i % width == 0) continue;
    hash.push_back(value(generator));
  }
  return hash;
}

PictureHash DHAAlgorithm::grayImage(const std::string& path, int width, int height) {
  auto grey = platform::decodeGreyBitmap(path, width, height);
  if (!grey) return undecodableHash(width, height);
  return differenceHash(*grey, width, height);
}

}  // namespace duplicates
