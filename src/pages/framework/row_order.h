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
#include <type_traits>
#include <utility>
#include <vector>

namespace pages {

enum class SortKey { name, size, date };
enum class SortDirection { ascending, descending };

// "name", "size", "date"; anything else none (the list keeps its order).
std::optional<SortKey> sortKeyNamed(std::string_view word);
// "ascending" is ascending; every other word descending.
SortDirection sortDirectionNamed(std::string_view word);

// The sort pop-up's tags: 0 Name, 1 Size, 2 Date; 5 Ascending, 6 Descending
// unless a page gives its directions other tags (keys stay below them).
inline constexpr int kLastKeyTag = 4;
struct SortDirectionTags {
  int ascending = 5;
  int descending = 6;
};
std::optional<SortKey> sortKeyOfTag(int tag);
std::optional<SortDirection> sortDirectionOfTag(int tag, SortDirectionTags tags = {});

// Full Unicode case folding of a UTF-8 text (bytes that are not UTF-8 stay
// as they are).
std::string caseFolded(std::string_view utf8);

// The positions 0..folded.size()-1 whose folded name contains the folded
// keywords, in order; every position for empty keywords.
std::vector<size_t> searchRows(const std::vector<std::string>& foldedNames, std::string_view foldedKeywords);
// The same without a folded list (all rows), for a list not yet folded.
std::vector<size_t> allRows(size_t count);

// Stable sort of `rows` by keyOf(row). The keys are copied side by side
// first: the nodes they come from lie all over memory, and a sort that
// reaches them on every comparison spends its time waiting for them.
template <class KeyOf>
void sortRows(std::vector<size_t>& rows, SortDirection direction, KeyOf keyOf) {
  using Key = std::decay_t<decltype(keyOf(size_t{0}))>;
  std::vector<std::pair<Key, size_t>> keyed;  // (key, position before the sort)
  keyed.reserve(rows.size());
  for (size_t position = 0; position < rows.size(); ++position) keyed.emplace_back(keyOf(rows[position]), position);
  const bool ascending = direction == SortDirection::ascending;
  std::sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    if (a.first < b.first) return ascending;
    if (b.first < a.first) return !ascending;
    return a.second < b.second;  // equal keys keep their order
  });
  std::vector<size_t> sorted;
  sorted.reserve(rows.size());
  for (const auto& entry : keyed) sorted.push_back(rows[entry.second]);
  rows = std::move(sorted);
}

// The sort pop-up's check marks: one item on in each group (keys, tags below
// tags.ascending; directions, the rest). Choosing an item leaves it the only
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
std::optional<SortRequest> chooseSortItem(std::vector<SortMenuItem>& items, int chosenTag, SortDirectionTags tags = {});

}  // namespace pages
