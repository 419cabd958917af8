#pragma once
// Decodes JPEG and PNG pictures straight into a tiny grey bitmap, for picture
// hashes. JPEGs are decoded at an eighth of their size in the DCT domain
// (less only for tiny ones) and both kinds are fed row by row into a
// GreyDownsampler, so a decode needs a few kilobytes plus one source row
// whatever the picture's size. The format is told by the file's first
// bytes, not by its name. No state is shared: any number of decodes may run
// at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Pictures with more source pixels than this are not decoded.
inline constexpr uint64_t kMaxPicturePixels = 200'000'000;

// width × height grey values, row-major, top row first (see
// GreyDownsampler::grey). Empty when the file is missing, not a regular file,
// not a JPEG or PNG, over `maxPixels`, or fails to decode. The first image
// of the file counts; no orientation tag is applied.
std::optional<std::vector<uint8_t>> decodeGreyBitmap(const std::string& path, int width, int height,
                                                     uint64_t maxPixels = kMaxPicturePixels);

}  // namespace platform
