#include "pages/modules/detail/shown_row.h"

#include <algorithm>

namespace pages {

std::optional<int64_t> clampedRow(int64_t row, int64_t rowCount) {
  if (rowCount <= 0) return std::nullopt;
  return std::clamp<int64_t>(row, 0, rowCount - 1);
}

}  // namespace pages
