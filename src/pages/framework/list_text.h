#pragma once
// The texts lists and overview pages build from values: long names cut to a
// list's width, and the scan percentage. Any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace pages {

// Names and paths longer than `limit` UTF-16 code units show their first
// code units up to the limit and "..."; the whole text goes into the tool
// tip. A character outside the BMP (two code units) is never cut in half:
// the cut falls before it. Bytes that are not UTF-8 count one unit each.
struct ListText {
  std::string shown;
  bool cut = false;
};
inline constexpr size_t kListTextLimit = 40;
ListText listText(std::string_view utf8, size_t limit = kListTextLimit);

// A scan's running fraction as the overview shows it: a whole percentage,
// the fraction held to 0...1 (a scan's shares add up to exactly 1, so
// anything outside is rounding or a fault), NaN as 0.
std::string scanPercentText(double fraction);

}  // namespace pages
