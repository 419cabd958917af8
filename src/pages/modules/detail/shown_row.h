#pragma once
// The row a detail page highlights after its list changed under it (a
// clean, a new scan, a search): the row it had when that row still exists,
// else the last row, else none. No Qt; any thread.
#include <cstdint>
#include <optional>

namespace pages {

std::optional<int64_t> clampedRow(int64_t row, int64_t rowCount);

}  // namespace pages
