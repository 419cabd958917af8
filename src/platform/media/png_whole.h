#pragma once
// The quick way through a PNG held whole in memory: all its IDAT data inflated
// in one libdeflate call into a buffer of the exact size, rows unfiltered
// here, and fed to a GreyDownsampler as 8-bit colour. Only the common shapes
// take it (not interlaced; 8- or 16-bit grey, grey-alpha, RGB, RGBA, or 8-bit
// palette); anything else, or data that does not inflate to exactly the
// expected size, is refused so that the caller decodes with libspng instead.
// Stateless; safe on any thread.
#include <cstddef>
#include <cstdint>

namespace platform {

class GreyDownsampler;

enum class WholePng {
  decoded,
  notTaken,  // not a shape this path takes; `data` is as it was
  failed,    // did not decode; `data` was changed, so read the file again for libspng
};

// `data` is the whole file. Its IDAT chunks are joined in place once the
// picture is known to be of a shape this path takes; the picture is then
// decoded into `sampler` (reset here to width × height).
WholePng decodeWholePng(uint8_t* data, size_t size, uint64_t maxPixels, GreyDownsampler& sampler, int width,
                        int height);

}  // namespace platform
