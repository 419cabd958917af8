#pragma once
// The order in which the disk graph draws a usage distribution: the used
// kinds in the distribution's order, each in its own legend slot, then the
// free space ("Available") last, at the right end of the bar and in the
// last slot, wherever the distribution holds it. Plain C++, no Qt; any
// thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "metrics/volume_info.h"

namespace pages::status {

struct DiskSegment {
  size_t entry = 0;    // position in the distribution
  int64_t slot = 0;    // legend slot
  bool available = false;
};

// One segment per entry, in drawing order; the legend has as many slots as
// the distribution has entries. Without an Available entry every entry keeps
// its own slot. Were there two, the last one would be drawn (in the last
// slot) and the first dropped, as the graph remembers one free-space entry.
std::vector<DiskSegment> diskSegments(const std::vector<metrics::FileType>& distribution);

}  // namespace pages::status
