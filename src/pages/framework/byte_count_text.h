#pragma once
// Sizes as the pages show them, in the file style of the desktop's byte
// counts: decimal units (1 KB = 1000 bytes), whole kilobytes, one decimal for
// megabytes, two above, trailing zeros dropped: "Zero KB", "1 byte",
// "999 bytes", "1 KB", "1.5 MB", "1.23 GB". Any thread.
#include <cstdint>
#include <string>

namespace pages {

std::string byteCountText(int64_t bytes);

}  // namespace pages
