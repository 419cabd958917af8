#pragma once
// Decodes JPEG and PNG pictures straight into a tiny grey bitmap, for picture
// hashes. The file is read once (whole, unless it is very large, when it is
// streamed). JPEGs are decoded at an eighth of their size in the DCT domain
// (less only for tiny ones) and fed row by row into a GreyDownsampler. Common
// PNGs held whole are inflated in one go with libdeflate (see png_whole.h),
// which takes the whole pixel data once; other PNGs go scanline by scanline
// through libspng, one source row besides the file. The format is told by the
// file's first bytes, not by its name. The only shared state is the test
// switch below: any number of decodes may run at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Pictures with more source pixels than this are not decoded.
inline constexpr uint64_t kMaxPicturePixels = 200'000'000;

enum class PictureRead {
  decoded,
  undecodable,  // read, but not a JPEG or PNG that decodes (an empty file, say)
  unreadable,   // missing, not a regular file (a link included), or no read permission
};

struct GreyPicture {
  PictureRead outcome = PictureRead::unreadable;
  std::vector<uint8_t> grey;  // width × height values when decoded
};

// As below, telling a file that cannot be read from one that does not decode.
GreyPicture readGreyPicture(const std::string& path, int width, int height,
                            uint64_t maxPixels = kMaxPicturePixels);

// width × height grey values, row-major, top row first (see
// GreyDownsampler::grey). Empty when the file is missing, not a regular file,
// not a JPEG or PNG, over `maxPixels`, or fails to decode. The first image
// of the file counts; no orientation tag is applied.
std::optional<std::vector<uint8_t>> decodeGreyBitmap(const std::string& path, int width, int height,
                                                     uint64_t maxPixels = kMaxPicturePixels);

// Off: every PNG goes through libspng, so tests can compare the two paths.
void setPngWholePathForTesting(bool enabled);

}  // namespace platform
