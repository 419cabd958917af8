#include "pages/framework/row_order.h"

#include <numeric>

#include <unicode/unistr.h>

namespace pages {

std::optional<SortKey> sortKeyNamed(std::string_view word) {
  if (word == "name") return SortKey::name;
  if (word == "size") return SortKey::size;
  if (word == "date") return SortKey::date;
  return std::nullopt;
}

SortDirection sortDirectionNamed(std::string_view word) {
  return word == "ascending" ? SortDirection::ascending : SortDirection::descending;
}

std::optional<SortKey> sortKeyOfTag(int tag) {
  switch (tag) {
    case 0: return SortKey::name;
    case 1: return SortKey::size;
    case 2: return SortKey::date;
    default: return std::nullopt;
  }
}

std::optional<SortDirection> sortDirectionOfTag(int tag, SortDirectionTags tags) {
  if (tag == tags.ascending) return SortDirection::ascending;
  if (tag == tags.descending) return SortDirection::descending;
  return std::nullopt;
}

std::string caseFolded(std::string_view utf8) {
  // Plain ASCII is the common case and needs no ICU round trip.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string folded(utf8);
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string folded;
  text.foldCase().toUTF8String(folded);
  return folded;
}

std::vector<size_t> allRows(size_t count) {
  std::vector<size_t> rows(count);
  std::iota(rows.begin(), rows.end(), size_t{0});
  return rows;
}

std::vector<size_t> searchRows(const std::vector<std::string>& foldedNames, std::string_view foldedKeywords) {
  if (foldedKeywords.empty()) return allRows(foldedNames.size());
  std::vector<size_t> rows;
  for (size_t i = 0; i < foldedNames.size(); ++i)
    if (foldedNames[i].find(foldedKeywords) != std::string::npos) rows.push_back(i);
  return rows;
}

std::optional<SortRequest> chooseSortItem(std::vector<SortMenuItem>& items, int chosenTag, SortDirectionTags tags) {
  const bool directionChosen = chosenTag >= tags.ascending;
  std::optional<SortRequest> request;
  for (SortMenuItem& item : items) {
    const bool sameGroup = (item.tag >= tags.ascending) == directionChosen;
    if (sameGroup) {
      item.on = false;
      continue;
    }
    if (!item.on) continue;
    auto key = sortKeyOfTag(directionChosen ? item.tag : chosenTag);
    auto direction = sortDirectionOfTag(directionChosen ? chosenTag : item.tag, tags);
    if (key && direction) request = SortRequest{*key, *direction};
  }
  for (SortMenuItem& item : items)
    if (item.tag == chosenTag) item.on = true;
  return request;
}

}  // namespace pages
