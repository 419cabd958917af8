#pragma once
// Small JPEG and PNG pictures written by tests (and the benchmark's tree
// builder): an RGBA canvas and encoders for it. No test framework inside.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
  Picture(int width, int height) : width(width), height(height), rgba(static_cast<size_t>(width) * height * 4, 255) {}

  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
  void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set(x, y, r, g, b, a);
  }

  int width;
  int height;
  std::vector<uint8_t> rgba;
};

// A made-up photo of 9 × 8 patches with a little texture, any size: each
// patch differs clearly from its left neighbour, so the picture's difference
// hash survives resizing, recompression and brightening. Different seeds give
// unrelated hashes. Values stay below 210 so brightening does not clip.
Picture makeScene(uint32_t seed, int width, int height);
// Area-averaged to a new size.
Picture resized(const Picture& picture, int width, int height);
// Every colour component raised by `amount`, clipped at 255.
Picture brightened(const Picture& picture, int amount);

// False when the file cannot be written.
bool writePng(const std::string& path, const Picture& picture, bool interlaced = false);
// Alpha is dropped; grey pictures are written with one component.
bool writeJpeg(const std::string& path, const Picture& picture, int quality = 90, bool grey = false);

}  // namespace testsupport
