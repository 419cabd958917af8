#include "pages/status/disk_slots.h"

#include <optional>
#include <string_view>

namespace pages::status {

std::vector<DiskSegment> diskSegments(const std::vector<metrics::FileType>& distribution) {
  std::vector<DiskSegment> segments;
  std::optional<size_t> available;
  for (size_t i = 0; i < distribution.size(); ++i) {
    if (metrics::name(distribution[i].name).find("Available") != std::string_view::npos) {
      available = i;
      continue;
    }
    const auto slot = static_cast<int64_t>(available ? i - 1 : i);
    segments.push_back({i, slot, false});
  }
  if (available) segments.push_back({*available, static_cast<int64_t>(distribution.size()) - 1, true});
  return segments;
}

}  // namespace pages::status
