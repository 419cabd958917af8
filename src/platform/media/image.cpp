#include "platform/media/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "platform/media/image_downsampler.h"

namespace platform {
namespace {

// Bound on what libjpeg may allocate; progressive pictures keep all their
// coefficients, and those that would need more are refused.
constexpr long kJpegMemoryLimit = 256L * 1024 * 1024;

class UniqueFile {
 public:
  explicit UniqueFile(FILE* file) : file_(file) {}
  ~UniqueFile() {
    if (file_) std::fclose(file_);
  }
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;
  FILE* get() const { return file_; }

 private:
  FILE* file_;
};

// Regular files only, opened without blocking on a FIFO.
FILE* openPicture(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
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

bool decodeJpeg(FILE* file, uint64_t maxPixels, GreyDownsampler& sampler, int width, int height) {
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
  jpeg_stdio_src(&cinfo, file);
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

[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

struct PngHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngHandles() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

bool decodePng(FILE* file, uint64_t maxPixels, GreyDownsampler& sampler, int width, int height,
               std::vector<png_byte>& row) {
  PngHandles handles;
  handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!handles.png) return false;
  handles.info = png_create_info_struct(handles.png);
  if (!handles.info) return false;
  png_structp png = handles.png;
  png_infop info = handles.info;
  if (setjmp(png_jmpbuf(png))) return false;

  png_init_io(png, file);
  // A damaged stream still gives a picture, as far as it goes; the checksum
  // over all the data costs more than it tells a hash.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);
  const png_uint_32 imageWidth = png_get_image_width(png, info);
  const png_uint_32 imageHeight = png_get_image_height(png, info);
  if (tooLarge(imageWidth, imageHeight, maxPixels)) return false;

  png_set_expand(png);  // palette and low bit depths to 8 bits, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != 3 && channels != 4) return false;
  row.resize(png_get_rowbytes(png, info));

  sampler.reset(static_cast<int>(imageWidth), static_cast<int>(imageHeight), width, height);
  // Interlaced pictures are read pass by pass as small sub-images; every
  // pixel arrives once, at its own place, so no full-size buffer is needed.
  const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  const int passes = interlaced ? 7 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(imageHeight, pass) : imageHeight;
    const png_uint_32 cols = interlaced ? PNG_PASS_COLS(imageWidth, pass) : imageWidth;
    if (rows == 0 || cols == 0) continue;
    const int x0 = interlaced ? static_cast<int>(PNG_PASS_START_COL(pass)) : 0;
    const int step = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
    for (png_uint_32 r = 0; r < rows; ++r) {
      png_read_row(png, row.data(), nullptr);
      const int y = static_cast<int>(interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r);
      sampler.addRow(y, row.data(), static_cast<int>(cols), channels, x0, step);
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> decodeGreyBitmap(const std::string& path, int width, int height,
                                                     uint64_t maxPixels) {
  if (width <= 0 || height <= 0) return std::nullopt;
  UniqueFile file(openPicture(path));
  if (!file.get()) return std::nullopt;

  unsigned char magic[8] = {};
  const size_t got = std::fread(magic, 1, sizeof magic, file.get());
  std::rewind(file.get());

  GreyDownsampler sampler;
  bool decoded = false;
  if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
    decoded = decodeJpeg(file.get(), maxPixels, sampler, width, height);
  } else if (got == 8 && png_sig_cmp(magic, 0, 8) == 0) {
    std::vector<png_byte> row;
    decoded = decodePng(file.get(), maxPixels, sampler, width, height, row);
  }
  if (!decoded) return std::nullopt;
  return sampler.grey();
}

}  // namespace platform
