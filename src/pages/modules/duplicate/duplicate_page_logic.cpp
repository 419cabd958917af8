#include "pages/modules/duplicate/duplicate_page_logic.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "duplicates/duplicate_service.h"
#include "duplicates/group_nodes.h"
#include "duplicates/similar_service.h"
#include "model/language_bundle.h"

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

bool hasGroups(const std::vector<model::Category>* groups) {
  if (groups == nullptr) return false;
  return std::any_of(groups->begin(), groups->end(), [](const auto& group) { return !isPlaceholderGroup(group); });
}

bool hasCheckedCopy(const std::vector<model::Category>* groups) {
  if (groups == nullptr) return false;
  for (const auto& group : *groups)
    for (const auto& copy : group.files)
      if (copy != nullptr && copy->checked == model::kChecked && !duplicates::namesNoFile(*copy)) return true;
  return false;
}

namespace {

// `text` with "%<n>" replaced by `value`, once.
std::string filled(std::string text, std::string_view marker, std::string_view value) {
  const size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
  return text;
}

}  // namespace

std::string emptyResultNote(const duplicates::ScanOutcome& outcome, const std::string& folder,
                            std::string_view nothingFound,
                            const std::function<std::string(std::string_view)>& translate) {
  const std::string& scanned = outcome.folder.empty() ? folder : outcome.folder;
  if (outcome.folderUnreadable()) return filled(translate(kFolderUnreadableNote), "%1", scanned);
  std::string note = filled(translate(nothingFound), "%1", scanned);
  if (outcome.unreadable.empty()) return note;
  if (outcome.unreadableCount == 1)
    return note + " " + filled(translate(kOneUnreadableNote), "%1", outcome.unreadable.front());
  return note + " " +
         filled(filled(translate(kUnreadableNote), "%1", std::to_string(outcome.unreadableCount)), "%2",
                outcome.unreadable.front());
}

std::string moduleEmptyNote(int64_t moduleIndex) {
  const auto translate = [](std::string_view text) { return model::LanguageBundle::localized(text); };
  if (moduleIndex == duplicates::SimilarService::moduleIndex)
    return emptyResultNote(duplicates::SimilarService::lastScan(), duplicates::SimilarService::path(), kNoSimilarNote,
                           translate);
  return emptyResultNote(duplicates::DuplicateService::lastScan(), duplicates::DuplicateService::path(),
                         kNoDuplicatesNote, translate);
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

size_t kindButtonToShow(size_t shown, const std::array<KindSlice, 5>& counts) {
  auto hasGroups = [&counts](size_t button) { return button == 0 || counts[button - 1].value > 0; };
  if (shown < kindButtons().size() && hasGroups(shown)) return shown;
  for (size_t button = 1; button < kindButtons().size(); ++button)
    if (hasGroups(button)) return button;
  return 0;
}

std::vector<GroupLabel> groupLabelsOf(const std::vector<model::Category>& groups) {
  std::vector<std::string> paths;  // the views below point into these
  paths.reserve(groups.size());
  for (const auto& group : groups)
    paths.push_back(group.files.empty() || group.files.front() == nullptr ? std::string()
                                                                          : group.files.front()->url.path());
  std::vector<std::string_view> titles;
  std::vector<std::string_view> folders;
  titles.reserve(groups.size());
  folders.reserve(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    titles.emplace_back(groups[i].title);
    folders.push_back(folderOf(paths[i]));
  }
  return groupLabels(titles, folders);
}

bool holdsSameCopies(const model::Category& group, const model::Category& entry) {
  return !entry.files.empty() && entry.files == group.files;
}

model::Category* catalogueEntryOf(const model::Category& group, std::vector<model::Category>* catalogue) {
  if (catalogue == nullptr || !group.finder || *group.finder < 0 ||
      static_cast<size_t>(*group.finder) >= catalogue->size())
    return nullptr;
  model::Category& entry = (*catalogue)[static_cast<size_t>(*group.finder)];
  return holdsSameCopies(group, entry) ? &entry : nullptr;
}

std::optional<std::vector<int64_t>> catalogueFinders(const std::vector<model::Category>& groups,
                                                     const std::vector<size_t>& rows,
                                                     std::vector<model::Category>* catalogue,
                                                     const std::function<bool(const model::Category&)>& skip) {
  std::vector<int64_t> finders;
  finders.reserve(rows.size());
  for (size_t row : rows) {
    if (row >= groups.size()) return std::nullopt;
    const model::Category& group = groups[row];
    if (skip && skip(group)) continue;
    if (catalogueEntryOf(group, catalogue) == nullptr) return std::nullopt;
    finders.push_back(*group.finder);
  }
  return finders;
}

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
