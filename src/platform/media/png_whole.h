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

// True when the picture was decoded into `sampler` (reset here to width ×
// height); false when this path does not apply or fails, with nothing else
// to undo.
bool decodeWholePng(const uint8_t* data, size_t size, uint64_t maxPixels, GreyDownsampler& sampler, int width,
                    int height);

}  // namespace platform
