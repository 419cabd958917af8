// Builds reproducible trees for the peer comparison (same arguments, same
// tree). Nothing hidden, nothing empty, no links, no name with a fragment the
// engines skip.
//
//   sweepora_bench_tree files FOLDER COUNT [SEED]
//     COUNT files of mixed sizes in nested folders: about 10% are copies of
//     earlier files, about 5% are same-size twins with other content (half
//     of them differing only in their last byte).
//   sweepora_bench_tree many FOLDER COUNT [SEED]
//     COUNT small files for the memory benchmark: nine in ten are sparse
//     files each alone at its size (never read), one in ten real content in
//     pairs of copies of 64 to 2048 bytes.
//   sweepora_bench_tree pictures FOLDER COUNT [SEED]
//     COUNT original photos of 1600x1200 as JPEG, every second one with a
//     brighter PNG variant (COUNT / 2 planted pairs). The planted groups are
//     written to FOLDER.planted in the groups format.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "support/picture_files.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::cerr << "usage: sweepora_bench_tree files|many|pictures FOLDER COUNT [SEED]\n";
  return 2;
}

std::string folderFor(const fs::path& root, int index) {
  // Two levels, 40 entries per folder.
  char name[64];
  std::snprintf(name, sizeof name, "d%03d/e%02d", index / 1600, index / 40 % 40);
  fs::create_directories(root / name);
  return (root / name).string();
}

void writeBytes(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

int makeFiles(const fs::path& root, int count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Made {
    std::string path;
    size_t size;
  };
  std::vector<Made> made;
  made.reserve(static_cast<size_t>(count));
  std::string content;
  const char* extensions[] = {".dat", ".txt", ".bin", ".log", ".csv"};
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/file%06d%s", i, extensions[i % 5]);
    const std::string path = folderFor(root, i) + name;
    const double roll = unit(random);
    if (!made.empty() && roll < 0.10) {
      // A copy of an earlier file.
      const Made& original = made[random() % made.size()];
      fs::copy_file(original.path, path);
      made.push_back({path, original.size});
      continue;
    }
    const Made* twin = !made.empty() && roll < 0.15 ? &made[random() % made.size()] : nullptr;
    size_t size;
    if (twin) {
      size = twin->size;  // same size, other content
    } else if (roll > 0.999) {
      size = static_cast<size_t>(1 << 20) + random() % (7u << 20);  // a few large files
    } else {
      size = static_cast<size_t>(std::exp(std::log(64.0) + unit(random) * std::log(128 * 1024 / 64.0)));
    }
    if (twin && roll < 0.125) {
      // Half the twins differ from theirs in the last byte only.
      std::ifstream in(twin->path, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
      content.back() = static_cast<char>(content.back() ^ 0x5A);
    } else {
      content.resize(size);
      for (size_t k = 0; k < size; k += 8) {
        const uint64_t word = random();
        for (size_t b = 0; b < 8 && k + b < size; ++b) content[k + b] = static_cast<char>(word >> (8 * b));
      }
    }
    writeBytes(path, content);
    made.push_back({path, size});
  }
  return 0;
}

int makeMany(const fs::path& root, int count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::string content;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%07d", i);
    const std::string path = folderFor(root, i) + name;
    if (i % 10 == 9) {
      // The copy of the file made just before.
      fs::copy_file(folderFor(root, i - 1) + [&] {
        std::snprintf(name, sizeof name, "/f%07d", i - 1);
        return std::string(name);
      }(), path);
      continue;
    }
    if (i % 10 == 8) {
      content.resize(64 + random() % 1985);
      for (auto& c : content) c = static_cast<char>(random());
      writeBytes(path, content);
      continue;
    }
    // Sparse, at a size no other file has: its size is all that is read.
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, 1'000'000 + static_cast<uintmax_t>(i));
  }
  return 0;
}

// A scene with sensor-like grain (a few grey levels either way per
// component), so that its PNG form compresses as a photo's does rather than
// as a drawing's. The grain averages out long before the 9x8 grid.
testsupport::Picture grainyScene(uint32_t seed, int width, int height, std::mt19937& random) {
  auto picture = testsupport::makeScene(seed, width, height);
  for (size_t i = 0; i < picture.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    const int grain = static_cast<int>(random() % 9) - 4;
    picture.rgba[i] = static_cast<uint8_t>(std::clamp(picture.rgba[i] + grain, 0, 255));
  }
  return picture;
}

int makePictures(const fs::path& root, int count, uint32_t seed) {
  constexpr int kWidth = 1600, kHeight = 1200;
  std::mt19937 random(seed);
  std::ofstream planted(root.string() + ".planted");
  bool firstGroup = true;
  for (int i = 0; i < count; ++i) {
    const std::string folder = folderFor(root, i * 13);
    const auto picture = grainyScene(seed * 100003u + static_cast<uint32_t>(i), kWidth, kHeight, random);
    char name[64];
    std::snprintf(name, sizeof name, "/photo%05d", i);
    const std::string base = folder + name;
    const std::string original = base + ".jpg";
    if (!testsupport::writeJpeg(original, picture, 90)) return 1;
    if (i % 2 != 0) continue;

    const std::string bright = base + "-bright.png";
    if (!testsupport::writePng(bright, testsupport::brightened(picture, 25 + static_cast<int>(random() % 10))))
      return 1;
    if (!firstGroup) planted << '\n';
    firstGroup = false;
    planted << std::min(original, bright) << '\n' << std::max(original, bright) << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string kind = argv[1];
  const fs::path root = fs::absolute(argv[2]);
  const int count = std::atoi(argv[3]);
  const uint32_t seed = argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
  if (fs::exists(root)) {
    std::cerr << root << " exists; remove it first\n";
    return 1;
  }
  fs::create_directories(root);
  if (kind == "files") return makeFiles(root, count, seed);
  if (kind == "pictures") return makePictures(root, count, seed);
  if (kind == "many") return makeMany(root, count, seed);
  return usage();
}
