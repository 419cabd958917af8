#pragma once
// DHAAlgorithm: the difference hash by which similar pictures are compared.
// The picture is squeezed into a small grey bitmap and every pixel is compared
// with its left neighbour: (width - 1) × height values, 1 where the left
// neighbour is brighter, else 0. A file that cannot be decoded gets random
// values from 0 to 4 instead, which lie far from every real hash. Stateless;
// runs on several hashing queues at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace duplicates {

using PictureHash = std::vector<int64_t>;

class DHAAlgorithm {
 public:
  DHAAlgorithm() = delete;

  static PictureHash grayImage(const std::string& path, int width, int height);
  // The same, read once for the picture test as well: absent when the file
  // cannot be opened and read at all (it is no picture then).
  static std::optional<PictureHash> hashOfReadablePicture(const std::string& path, int width, int height);

  // The two halves of grayImage, for a bitmap already in hand.
  static PictureHash differenceHash(const std::vector<uint8_t>& grey, int width, int height);
  static PictureHash undecodableHash(int width, int height);
};

}  // namespace duplicates
