#pragma once
// Search and sort over the rows of the pages' lists, apart from any widget.
// A list keeps its rows as positions into the list it was given (never as
// copies), so whatever the search and sort do, a row still names its entry.
//
// Search: a case-insensitive substring test on case-folded names (the
// folding is done once per reload by the caller and cached). Sort: stable,
// names by their UTF-8 bytes (code-point order, "Z" before "a"), sizes as
// signed numbers, dates in time order. The pop-up's items are told apart by
// their tags, never by their (translated) titles. Any thread.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pages {

enum class SortKey { name, size, date };
enum class SortDirection { ascending, descending };

// "name", "size", "date"; anything else none (the list keeps its order).
std::optional<SortKey> sortKeyNamed(std::string_view word);
// "ascending" is ascending; every other word descending.
SortDirection sortDirectionNamed(std::string_view word);

// The sort pop-up's tags: 0 Name, 1 Size, 2 Date; 5 Ascending, 6 Descending.
inline constexpr int kLastKeyTag = 4;
std::optional<SortKey> sortKeyOfTag(int tag);
std::optional<SortDirection> sortDirectionOfTag(int tag);

// Full Unicode case folding of a UTF-8 text (bytes that are not UTF-8 stay
// as they are).
std::string caseFolded(std::string_view utf8);

// The positions 0..folded.size()-1 whose folded name contains the folded
// keywords, in order; every position for empty keywords.
std::vector<size_t> searchRows(const std::vector<std::string>& foldedNames, std::string_view foldedKeywords);
// The same without a folded list (all rows), for a list not yet folded.
std::vector<size_t> allRows(size_t count);

// Stable sort of `rows` by key(row).
template <class KeyOf>
void sortRows(std::vector<size_t>& rows, SortDirection direction, KeyOf keyOf) {
  if (direction == SortDirection::ascending)
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return keyOf(a) < keyOf(b); });
  else
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) { return keyOf(b) < keyOf(a); });
}

// The sort pop-up's check marks: one item on in each group (keys, tags up to
// kLastKeyTag; directions, above it). Choosing an item leaves it the only
// mark of its group and answers the sort to run: the chosen item with the
// marked item of the other group, or nothing when that group has no mark.
struct SortMenuItem {
  int tag = 0;
  bool on = false;
};
struct SortRequest {
  SortKey key;
  SortDirection direction;
};
std::optional<SortRequest> chooseSortItem(std::vector<SortMenuItem>& items, int chosenTag);

}  // namespace pages
