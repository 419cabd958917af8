#include "platform/media/png_whole.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <libdeflate.h>

#include "platform/media/image_downsampler.h"

namespace platform {
namespace {

// Above this many inflated bytes the picture is streamed row by row by
// libspng instead, so that four decodes at once stay within a few hundred MB.
constexpr size_t kMaxInflated = 64L * 1024 * 1024;

enum ColourType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

uint32_t bigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// What the chunks before the pixels say, and where the pixel data lies.
struct PngLayout {
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, colourType = 0, interlace = 0;
  const uint8_t* palette = nullptr;  // RGB triples
  size_t paletteEntries = 0;
  const uint8_t* transparency = nullptr;
  size_t transparencyEntries = 0;
  const uint8_t* idat = nullptr;  // all IDAT bodies, one after the other
  size_t idatSize = 0;
};

// Reads the chunks up to IEND; with `join`, moves the IDAT bodies together in
// place, over the chunk framing between them, so the pixel data is one run
// without a copy of the file.
bool readLayout(uint8_t* data, size_t size, PngLayout& png, bool join) {
  size_t at = 8;  // past the signature, checked by the caller
  bool header = false;
  uint8_t* idatEnd = nullptr;  // where the next IDAT body goes
  while (at + 12 <= size) {
    const uint32_t length = bigEndian32(data + at);
    const uint8_t* type = data + at + 4;
    uint8_t* body = data + at + 8;
    if (length > size - at - 12) return false;  // cut short: libspng tells what it can
    if (!header) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      png.width = bigEndian32(body);
      png.height = bigEndian32(body + 4);
      png.depth = body[8];
      png.colourType = body[9];
      if (body[10] != 0 || body[11] != 0) return false;  // unknown compression or filter method
      png.interlace = body[12];
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (!idatEnd) png.idat = idatEnd = body;
      if (join) std::memmove(idatEnd, body, length);
      idatEnd += join ? length : 1;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      png.idatSize = idatEnd ? static_cast<size_t>(idatEnd - png.idat) : 0;
      return png.idatSize > 0;
    } else if (idatEnd) {
      // Chunks after the pixel data may be overwritten by it; the palette and
      // transparency belong before it anyway.
      if (std::memcmp(type, "PLTE", 4) == 0 || std::memcmp(type, "tRNS", 4) == 0) return false;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      png.palette = body;
      png.paletteEntries = length / 3;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      png.transparency = body;
      png.transparencyEntries = length;
    }
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

// Samples per pixel of the shapes this path takes; 0 for the others.
int samplesPerPixel(const PngLayout& png) {
  if (png.interlace != 0) return 0;
  if (png.colourType == kPalette) return png.depth == 8 && png.paletteEntries > 0 ? 1 : 0;
  if (png.depth != 8 && png.depth != 16) return 0;
  // A colour key on grey or RGB pictures is left to libspng.
  if ((png.colourType == kGrey || png.colourType == kRgb) && png.transparency) return 0;
  switch (png.colourType) {
    case kGrey: return 1;
    case kGreyAlpha: return 2;
    case kRgb: return 3;
    case kRgba: return 4;
    default: return 0;
  }
}

// Written without branches on the data so that it compiles to selects.
inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : bc;
}

// Undoes the row's filter in place; `previous` is the row above, already
// unfiltered (null for the first row). Bpp is a template argument so the
// loops for the usual pixel sizes unroll, and the left pixel stays in
// registers: reading it back from the row just written would wait on the
// store each byte. False for an unknown filter.
template <size_t bpp>
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length) {
  uint8_t left[bpp] = {};
  uint8_t upLeft[bpp] = {};
  if (filter == 0) return true;
  if (filter > 4) return false;
  if (filter == 2) {
    if (previous)
      for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + previous[i]);
    return true;
  }
  // Paeth and Average against a missing row above are Sub and a halved Sub.
  if (!previous && filter == 4) filter = 1;
  if (filter == 1) {
    for (size_t i = 0; i < length; i += bpp)
      for (size_t c = 0; c < bpp; ++c) left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + left[c]);
  } else if (filter == 3 && !previous) {
    for (size_t i = 0; i < length; i += bpp)
      for (size_t c = 0; c < bpp; ++c) left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + (left[c] >> 1));
  } else if (filter == 3) {
    for (size_t i = 0; i < length; i += bpp)
      for (size_t c = 0; c < bpp; ++c)
        left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + ((left[c] + previous[i + c]) >> 1));
  } else {
    for (size_t i = 0; i < length; i += bpp)
      for (size_t c = 0; c < bpp; ++c) {
        left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + paeth(left[c], previous[i + c], upLeft[c]));
        upLeft[c] = previous[i + c];
      }
  }
  return true;
}

bool unfilter(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length, size_t bpp) {
  switch (bpp) {
    case 1: return unfilterRow<1>(filter, row, previous, length);
    case 2: return unfilterRow<2>(filter, row, previous, length);
    case 3: return unfilterRow<3>(filter, row, previous, length);
    case 4: return unfilterRow<4>(filter, row, previous, length);
    case 6: return unfilterRow<6>(filter, row, previous, length);
    default: return unfilterRow<8>(filter, row, previous, length);
  }
}

// One unfiltered row as 8-bit RGB or RGBA (16-bit samples keep their high
// byte). False for a palette index past the palette's end.
bool toColour(const PngLayout& png, const uint8_t* in, uint8_t* out, int channels) {
  const size_t step = png.depth / 8;  // bytes per sample
  for (uint32_t x = 0; x < png.width; ++x, out += channels) {
    switch (png.colourType) {
      case kGrey: out[0] = out[1] = out[2] = in[0]; in += step; break;
      case kGreyAlpha:
        out[0] = out[1] = out[2] = in[0];
        out[3] = in[step];
        in += 2 * step;
        break;
      case kRgb:
      case kRgba:
        for (int c = 0; c < channels; ++c) out[c] = in[c * step];
        in += channels * step;
        break;
      case kPalette: {
        const size_t index = *in++;
        if (index >= png.paletteEntries) return false;
        std::memcpy(out, png.palette + index * 3, 3);
        if (channels == 4) out[3] = index < png.transparencyEntries ? png.transparency[index] : 255;
        break;
      }
      default: return false;
    }
  }
  return true;
}

}  // namespace

WholePng decodeWholePng(uint8_t* data, size_t size, uint64_t maxPixels, GreyDownsampler& sampler, int width,
                        int height) {
  PngLayout png;
  if (!readLayout(data, size, png, false)) return WholePng::notTaken;
  const int samples = samplesPerPixel(png);
  if (samples == 0 || png.width == 0 || png.height == 0 || png.width > maxPixels / png.height)
    return WholePng::notTaken;
  const size_t bpp = static_cast<size_t>(samples) * png.depth / 8;
  const size_t rowBytes = bpp * png.width;
  if (rowBytes + 1 > kMaxInflated / png.height) return WholePng::notTaken;
  const size_t inflatedSize = (rowBytes + 1) * png.height;
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return WholePng::notTaken;

  png = {};
  readLayout(data, size, png, true);
  // From here on the file's bytes are changed: a failure is WholePng::failed.
  // Not zeroed: the inflate writes every byte or fails.
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[inflatedSize]);
  // No actual size asked for: the data must fill the buffer exactly.
  if (libdeflate_zlib_decompress(decompressor.get(), png.idat, png.idatSize, pixels.get(), inflatedSize, nullptr) !=
      LIBDEFLATE_SUCCESS)
    return WholePng::failed;

  // Alpha only where the picture has some, as the libspng path does.
  const bool alpha = png.colourType == kRgba || png.colourType == kGreyAlpha ||
                     (png.colourType == kPalette && png.transparency);
  const int channels = alpha ? 4 : 3;
  // 8-bit RGB and RGBA rows go to the sampler as they are.
  const bool direct = png.depth == 8 && (png.colourType == kRgb || png.colourType == kRgba);
  std::vector<uint8_t> colour(direct ? 0 : static_cast<size_t>(png.width) * channels);

  sampler.reset(static_cast<int>(png.width), static_cast<int>(png.height), width, height);
  const uint8_t* previous = nullptr;
  for (uint32_t y = 0; y < png.height; ++y) {
    uint8_t* line = pixels.get() + y * (rowBytes + 1);
    uint8_t* row = line + 1;
    if (!unfilter(line[0], row, previous, rowBytes, bpp)) return WholePng::failed;
    previous = row;
    if (direct) {
      sampler.addRow(static_cast<int>(y), row, static_cast<int>(png.width), channels);
      continue;
    }
    if (!toColour(png, row, colour.data(), channels)) return WholePng::failed;
    sampler.addRow(static_cast<int>(y), colour.data(), static_cast<int>(png.width), channels);
  }
  return WholePng::decoded;
}

}  // namespace platform
