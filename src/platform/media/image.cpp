#include "platform/media/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <spng.h>

#include "platform/media/image_downsampler.h"
#include "platform/media/png_whole.h"

namespace platform {
namespace {

// Bound on what libjpeg may allocate; progressive pictures keep all their
// coefficients, and those that would need more are refused.
constexpr long kJpegMemoryLimit = 256L * 1024 * 1024;

// Files up to this size are read whole, in one go; larger ones are streamed.
constexpr int64_t kWholeFileLimit = 64L * 1024 * 1024;

// Off only in tests that compare the two PNG paths.
std::atomic<bool> pngWholePath{true};

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// Leaves new bytes uninitialised: the file's read fills them, and zeroing
// megabytes per picture first costs as much again.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};

// The picture file as read: all its bytes, or a stream at its start.
struct PictureSource {
  std::vector<uint8_t, UninitialisedAllocator<uint8_t>> bytes;
  std::unique_ptr<FILE, FileCloser> stream;
  uint8_t magic[8] = {};
  size_t magicLength = 0;
};

// Regular files only (no link followed), opened without blocking on a FIFO.
// False when the file cannot be opened or read.
bool readPicture(const std::string& path, PictureSource& source) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (st.st_size > kWholeFileLimit) {
    source.stream.reset(::fdopen(fd, "rb"));
    if (!source.stream) {
      ::close(fd);
      return false;
    }
    source.magicLength = std::fread(source.magic, 1, sizeof source.magic, source.stream.get());
    if (std::ferror(source.stream.get())) return false;
    std::rewind(source.stream.get());
    return true;
  }
  // One more byte than the size asks for, to see the end in the same read.
  source.bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == source.bytes.size()) source.bytes.resize(got * 2);  // it grew meanwhile
    const ssize_t n = ::read(fd, source.bytes.data() + got, source.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  source.bytes.resize(got);
  source.magicLength = std::min(got, sizeof source.magic);
  std::memcpy(source.magic, source.bytes.data(), source.magicLength);
  return true;
}

bool tooLarge(uint64_t width, uint64_t height, uint64_t maxPixels) {
  return width == 0 || height == 0 || width > maxPixels / height;
}

// ---- JPEG ----
// libjpeg reports fatal errors by calling error_exit, which must not return;
// it jumps back into decodeJpeg. Everything with a destructor lives outside
// that function or is declared before setjmp.

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

void jpegSilent(j_common_ptr) {}

bool decodeJpeg(PictureSource& source, uint64_t maxPixels, GreyDownsampler& sampler, int width, int height) {
  jpeg_decompress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  error.manager.output_message = jpegSilent;  // warnings on damaged data: keep decoding quietly
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
  if (source.stream) {
    jpeg_stdio_src(&cinfo, source.stream.get());
  } else {
    jpeg_mem_src(&cinfo, source.bytes.data(), static_cast<unsigned long>(source.bytes.size()));
  }
  jpeg_read_header(&cinfo, TRUE);
  if (tooLarge(cinfo.image_width, cinfo.image_height, maxPixels)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // An eighth of the size, in the DCT domain; less reduction only for
  // pictures so small that an eighth would leave a cell without a pixel.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  while (cinfo.scale_denom > 1 && (cinfo.image_width < static_cast<JDIMENSION>(width) * cinfo.scale_denom ||
                                   cinfo.image_height < static_cast<JDIMENSION>(height) * cinfo.scale_denom)) {
    cinfo.scale_denom /= 2;
  }
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  jpeg_start_decompress(&cinfo);

  const int outWidth = static_cast<int>(cinfo.output_width);
  const int components = cinfo.output_components;
  sampler.reset(outWidth, static_cast<int>(cinfo.output_height), width, height);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(outWidth * components), 1);
  JSAMPARRAY rgb = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(outWidth * 3), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    const JSAMPLE* pixels = row[0];
    if (cmyk) {
      // Adobe writes CMYK inverted, so each value is already "ink absent".
      for (int x = 0; x < outWidth; ++x) {
        const JSAMPLE* p = row[0] + x * 4;
        for (int c = 0; c < 3; ++c) rgb[0][x * 3 + c] = static_cast<JSAMPLE>(p[c] * p[3] / 255);
      }
      pixels = rgb[0];
    }
    sampler.addRow(y, pixels, outWidth, 3);
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---- PNG ----

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Where each Adam7 pass starts and how far apart its columns are.
constexpr int kPassStart[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassStep[7] = {8, 8, 4, 4, 2, 2, 1};

bool decodePng(PictureSource& source, uint64_t maxPixels, GreyDownsampler& sampler, int width, int height,
               std::vector<uint8_t>& row) {
  // The checksum over all the data costs more than it tells a hash.
  std::unique_ptr<spng_ctx, SpngFree> owner(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
  spng_ctx* ctx = owner.get();
  if (!ctx) return false;
  // Nor do the chunk checksums: a damaged chunk still fails to inflate or
  // gives a wrong picture, which a checksum error would not make right.
  if (spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE) != 0) return false;
  const int set = source.stream ? spng_set_png_file(ctx, source.stream.get())
                                : spng_set_png_buffer(ctx, source.bytes.data(), source.bytes.size());
  if (set != 0) return false;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx, &ihdr) != 0 || tooLarge(ihdr.width, ihdr.height, maxPixels)) return false;

  // Alpha only where the picture has some: opaque pictures skip the
  // premultiplication. Palette, grey and 16-bit samples all come out as
  // 8-bit colour; no gamma is applied.
  spng_trns trns{};
  const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                     ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || spng_get_trns(ctx, &trns) == 0;
  const int channels = alpha ? 4 : 3;
  if (spng_decode_image(ctx, nullptr, 0, alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8,
                        SPNG_DECODE_PROGRESSIVE | (alpha ? SPNG_DECODE_TRNS : 0)) != 0)
    return false;
  row.resize(static_cast<size_t>(ihdr.width) * channels);

  const int imageWidth = static_cast<int>(ihdr.width);
  sampler.reset(imageWidth, static_cast<int>(ihdr.height), width, height);
  // Interlaced pictures come pass by pass as small sub-images; every pixel
  // arrives once, at its own place, so no full-size buffer is needed.
  const bool interlaced = ihdr.interlace_method == SPNG_INTERLACE_ADAM7;
  int status = 0;
  do {
    spng_row_info info{};
    if (spng_get_row_info(ctx, &info) != 0) return false;
    status = spng_decode_scanline(ctx, row.data(), row.size());
    if (status != 0 && status != SPNG_EOI) return false;
    const int pass = interlaced ? std::clamp(info.pass, 0, 6) : 6;
    const int x0 = kPassStart[pass], step = kPassStep[pass];
    const int count = (imageWidth - x0 + step - 1) / step;
    sampler.addRow(static_cast<int>(info.row_num), row.data(), count, channels, x0, step);
  } while (status == 0);
  return true;
}

}  // namespace

GreyPicture readGreyPicture(const std::string& path, int width, int height, uint64_t maxPixels) {
  GreyPicture picture;
  PictureSource source;
  if (!readPicture(path, source)) return picture;
  picture.outcome = PictureRead::undecodable;
  if (width <= 0 || height <= 0) return picture;

  const uint8_t* magic = source.magic;
  GreyDownsampler sampler;
  bool decoded = false;
  if (source.magicLength >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
    decoded = decodeJpeg(source, maxPixels, sampler, width, height);
  } else if (source.magicLength == 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0) {
    // Most PNGs, held whole, inflate in one go; the rest stream through libspng.
    WholePng whole = WholePng::notTaken;
    if (!source.stream && pngWholePath.load(std::memory_order_relaxed))
      whole = decodeWholePng(source.bytes.data(), source.bytes.size(), maxPixels, sampler, width, height);
    decoded = whole == WholePng::decoded;
    // The failed try joined the file's chunks in place: libspng gets a fresh read.
    if (whole == WholePng::failed) {
      source = {};
      if (!readPicture(path, source)) return picture;
    }
    if (!decoded) {
      std::vector<uint8_t> row;
      decoded = decodePng(source, maxPixels, sampler, width, height, row);
    }
  }
  if (!decoded) return picture;
  picture.outcome = PictureRead::decoded;
  picture.grey = sampler.grey();
  return picture;
}

void setPngWholePathForTesting(bool enabled) { pngWholePath.store(enabled, std::memory_order_relaxed); }

std::optional<std::vector<uint8_t>> decodeGreyBitmap(const std::string& path, int width, int height,
                                                     uint64_t maxPixels) {
  auto picture = readGreyPicture(path, width, height, maxPixels);
  if (picture.outcome != PictureRead::decoded) return std::nullopt;
  return std::move(picture.grey);
}

}  // namespace platform
