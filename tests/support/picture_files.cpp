#include "support/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace testsupport {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

Picture makeScene(uint32_t seed, int width, int height) {
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  };
  int patch[8][9];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 9; ++x) {
      int value;
      do {
        value = 40 + static_cast<int>(next() % 140);
      } while (x > 0 && std::abs(value - patch[y][x - 1]) < 24);
      patch[y][x] = value;
    }
  }
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int px = std::min(8, x * 9 / width), py = std::min(7, y * 8 / height);
      const int texture = ((x * 7 + y * 3) % 11) - 5;  // fine ripples, averaging out over a patch
      const int v = std::clamp(patch[py][px] + texture, 0, 209);
      picture.set(x, y, static_cast<uint8_t>(v), static_cast<uint8_t>(v * 4 / 5 + 20),
                  static_cast<uint8_t>(v * 3 / 5 + 30));
    }
  }
  return picture;
}

Picture resized(const Picture& picture, int width, int height) {
  Picture out(width, height);
  for (int y = 0; y < height; ++y) {
    const int y0 = y * picture.height / height, y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += picture.rgba[(static_cast<size_t>(sy) * picture.width + sx) * 4 + c];
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      out.set(x, y, static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
              static_cast<uint8_t>(sum[2] / n), static_cast<uint8_t>(sum[3] / n));
    }
  }
  return out;
}

Picture brightened(const Picture& picture, int amount) {
  Picture out = picture;
  for (size_t i = 0; i < out.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    out.rgba[i] = static_cast<uint8_t>(std::min(255, out.rgba[i] + amount));
  }
  return out;
}

bool writePng(const std::string& path, const Picture& picture, bool interlaced) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGBA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < picture.height; ++y) {
      png_write_row(png, &picture.rgba[static_cast<size_t>(y) * picture.width * 4]);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writeJpeg(const std::string& path, const Picture& picture, int quality, bool grey) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);  // test pictures are well-formed: errors exit
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file.get());
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(picture.width) * cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = &picture.rgba[static_cast<size_t>(cinfo.next_scanline) * picture.width * 4];
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = src + x * 4;
      if (grey) {
        row[x] = p[0];
      } else {
        row[x * 3] = p[0], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[2];
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace testsupport
