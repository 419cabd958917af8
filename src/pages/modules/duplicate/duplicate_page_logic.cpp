#include "pages/modules/duplicate/duplicate_page_logic.h"

#include <charconv>
#include <limits>

#include "duplicates/group_nodes.h"

namespace pages::duplicate {

using duplicates::DuplicateKind;
using shell::TransitionOption;

const std::array<KindButton, 6>& kindButtons() {
  static const std::array<KindButton, 6> buttons = {{
      {"All", kAllPage, "All", TransitionOption::slideRight},
      {"Videos", kOtherKindPage, "Video", TransitionOption::slideLeft},
      {"Music", kOtherKindPage, "Music", TransitionOption::slideLeft},
      {"Images", kOtherKindPage, "Image", TransitionOption::slideLeft},
      {"Documents", kOtherKindPage, "Ducoument", TransitionOption::slideLeft},
      {"Other", kOtherKindPage, "Other", TransitionOption::slideRight},
  }};
  return buttons;
}

DuplicateKind kindOfWord(std::string_view word) {
  if (word == "Video") return DuplicateKind::video;
  if (word == "Music") return DuplicateKind::music;
  if (word == "Image") return DuplicateKind::image;
  if (word == "Ducoument") return DuplicateKind::documents;
  return DuplicateKind::other;
}

bool isPlaceholderGroup(const model::Category& group) {
  if (group.files.empty()) return true;
  const auto& first = group.files.front();
  return first == nullptr || duplicates::namesNoFile(*first);
}

int64_t sliceValue(const std::vector<model::Category>& answer) {
  if (answer.size() == 1 && isPlaceholderGroup(answer.front())) return 0;
  return static_cast<int64_t>(answer.size());
}

std::array<KindSlice, 5> kindSlices(const std::vector<model::Category>* groups) {
  std::array<KindSlice, 5> slices = {{{"video", 0}, {"music", 0}, {"image", 0}, {"documents", 0}, {"other", 0}}};
  if (groups == nullptr) return slices;
  for (const auto& group : *groups) {
    if (isPlaceholderGroup(group)) continue;
    for (int kind = 0; kind < 5; ++kind)
      if (duplicates::isOfKind(group.type, static_cast<DuplicateKind>(kind))) ++slices[static_cast<size_t>(kind)].value;
  }
  return slices;
}

std::vector<KindSlice> shownSlices(const std::array<KindSlice, 5>& slices) {
  std::vector<KindSlice> shown;
  for (const auto& slice : slices)
    if (slice.value != 0) shown.push_back(slice);
  return shown;
}

ListText groupTitle(std::string_view title) { return listText(title, kGroupTitleLimit); }

std::vector<SortMenuItem> initialSortItems(const GroupSortTags& tags) {
  return {{0, true}, {1, false}, {tags.ascending, true}, {tags.descending, false}};
}

std::optional<SortRequest> chooseGroupSortItem(std::vector<SortMenuItem>& items, int chosenTag,
                                               const GroupSortTags& tags) {
  return chooseSortItem(items, chosenTag, tags);
}

void sortGroupRows(std::vector<size_t>& rows, const std::vector<model::Category>& groups, const SortRequest& request) {
  switch (request.key) {
    case SortKey::name:
      sortRows(rows, request.direction, [&groups](size_t i) -> const std::string& { return groups[i].title; });
      break;
    case SortKey::size:
      sortRows(rows, request.direction, [&groups](size_t i) { return groups[i].size; });
      break;
    case SortKey::date:
      break;
  }
}

std::vector<size_t> searchGroupRows(const std::vector<model::Category>& groups, std::string_view keywords) {
  if (keywords.empty()) return allRows(groups.size());
  std::vector<std::string> folded;
  folded.reserve(groups.size());
  for (const auto& group : groups) folded.push_back(caseFolded(group.title));
  return searchRows(folded, caseFolded(keywords));
}

std::optional<int64_t> parseMinimumSize(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr int64_t kBound = std::numeric_limits<int64_t>::max() / 1024;
  if (value > kBound || value < std::numeric_limits<int64_t>::min() / 1024) return std::nullopt;
  return value;
}

}  // namespace pages::duplicate
