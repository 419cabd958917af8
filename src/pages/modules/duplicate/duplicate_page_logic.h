#pragma once
// What the Duplicate and Similar result pages decide apart from any widget:
// the kind buttons and their words, the chart's slice values, the
// placeholder group, the note on an empty result, the group titles, which listed groups are still the
// catalogue's, the group sort menus, and the
// settings sheet's size and threshold values. Pure functions over values;
// the ones that read the catalogue say so and run on the main queue.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "duplicates/duplicate_kind.h"
#include "duplicates/scan_outcome.h"
#include "model/catalogue_records.h"
#include "pages/modules/duplicate/distinct_text.h"
#include "pages/framework/row_order.h"
#include "shell/transition_option.h"

namespace pages::duplicate {

// ---- kind buttons ----
inline constexpr std::string_view kAllPage = "All";
inline constexpr std::string_view kOtherKindPage = "Other Kind";

struct KindButton {
  std::string_view title;     // shown translated
  std::string_view pageName;  // kAllPage or kOtherKindPage
  std::string_view kindWord;
  shell::TransitionOption option;
};
// All, Videos, Music, Images, Documents, Other, in the row's order. The
// documents word is "Ducoument"; Other slides right like All.
const std::array<KindButton, 6>& kindButtons();

// "Video", "Music", "Image", "Ducoument" by exact comparison; every other
// word (the empty one and "Other" included) is other.
duplicates::DuplicateKind kindOfWord(std::string_view word);

// ---- placeholder ----
// The placeholder group (a kind or a scan without groups) is known by its
// copy naming no file; so is a group without copies. Its boxes are refused.
bool isPlaceholderGroup(const model::Category& group);

// ---- an empty result ----
// Whether the module's groups hold one that is no placeholder.
bool hasGroups(const std::vector<model::Category>* groups);
// Whether a checked copy of the groups names a file (a clean has something
// to remove).
bool hasCheckedCopy(const std::vector<model::Category>* groups);
// The sentences a page shows while its module has no group; they are
// looked up in the language bundle, then %1 (and %2) are filled in.
inline constexpr std::string_view kNoDuplicatesNote = "Nothing to show: %1 holds no duplicate files.";
inline constexpr std::string_view kNoSimilarNote = "Nothing to show: %1 holds no similar pictures.";
inline constexpr std::string_view kFolderUnreadableNote = "Nothing to show: %1 could not be read.";
inline constexpr std::string_view kOneUnreadableNote = "One folder in it could not be read: %1.";
inline constexpr std::string_view kUnreadableNote = "%1 folders in it could not be read, such as %2.";
// The note from the last scan's outcome: `nothingFound` for a folder that
// was read, with a sentence on the folders in it that could not be, or
// kFolderUnreadableNote for one that could not be listed. `folder` stands
// in for an outcome that names none (no scan has published yet).
std::string emptyResultNote(const duplicates::ScanOutcome& outcome, const std::string& folder,
                            std::string_view nothingFound,
                            const std::function<std::string(std::string_view)>& translate);
// The note of the Duplicate or Similar module from its engine's last scan,
// in the chosen language. Main queue.
std::string moduleEmptyNote(int64_t moduleIndex);

// ---- chart ----
struct KindSlice {
  std::string_view label;  // lower-case key, shown translated
  int64_t value = 0;       // groups of the kind
};
// A slice's value from filterFile's answer: the placeholder alone counts 0.
int64_t sliceValue(const std::vector<model::Category>& answer);
// The five kinds in chart order (video, music, image, documents, other)
// with their group counts, counted over `groups` without copying them.
std::array<KindSlice, 5> kindSlices(const std::vector<model::Category>* groups);
// The slices a chart shows: those whose value is not 0, in order.
std::vector<KindSlice> shownSlices(const std::array<KindSlice, 5>& slices);

// The kind button (index into kindButtons()) a result page shows when it
// comes on screen with results that may be new: the one shown (`shown`)
// while its kind has groups, All included; else the first kind in the
// row's order that has some; else All. A kind without groups is never
// shown, as a press on its button is refused.
size_t kindButtonToShow(size_t shown, const std::array<KindSlice, 5>& counts);

// ---- group rows ----
// What each group's row writes (distinct_text.h), in order: its title, and
// the folder of its first copy when another group has the same title.
std::vector<GroupLabel> groupLabelsOf(const std::vector<model::Category>& groups);

// ---- Select All boxes ----
// Whether a Select All box shows its items all marked ("Deselect All"): at
// least one item can be marked, and every one that can is marked (a mixed
// group counts as not marked: a press marks it). `state` reads an item's
// live state; `skip` leaves out what no press marks (the placeholder).
template <class Item>
bool allMarked(const std::vector<Item>& items, const std::vector<size_t>& rows,
               const std::function<int64_t(const Item&)>& state, const std::function<bool(const Item&)>& skip) {
  bool any = false;
  for (size_t row : rows) {
    if (row >= items.size() || (skip && skip(items[row]))) continue;
    if (state(items[row]) != model::kChecked) return false;
    any = true;
  }
  return any;
}

// ---- groups and the catalogue ----
// Whether `entry`, the catalogue's category at a listed group's finder, is
// still that group: the very same copies, in the same order. A scan that
// replaced the list, or a clean that took copies out, makes it another.
bool holdsSameCopies(const model::Category& group, const model::Category& entry);
// The catalogue entry of a listed group; nullptr when none is that group.
model::Category* catalogueEntryOf(const model::Category& group, std::vector<model::Category>* catalogue);
// The finders of the groups at `rows` (positions into `groups`), for one
// step over every group a list shows; groups `skip` says are left out. None
// when any other of them is no longer the catalogue's.
std::optional<std::vector<int64_t>> catalogueFinders(const std::vector<model::Category>& groups,
                                                     const std::vector<size_t>& rows,
                                                     std::vector<model::Category>* catalogue,
                                                     const std::function<bool(const model::Category&)>& skip);

// ---- group sort menus ----
// Keys "Name" (tag 0) and "Size" (tag 1); directions "Ascending" and
// "Descending" with the tags each page gives them: the Duplicate menu 5 and
// 6, the Similar menu 3 and 4.
using GroupSortTags = SortDirectionTags;
inline constexpr GroupSortTags kDuplicateSortTags{5, 6};
inline constexpr GroupSortTags kSimilarSortTags{3, 4};
// The first marks: Name and Ascending.
std::vector<SortMenuItem> initialSortItems(const GroupSortTags& tags);
// Moves the marks for a choice of `chosenTag` and answers the sort to run
// (none when the other group has no mark). Key and direction come from the
// tags, never from the translated titles.
std::optional<SortRequest> chooseGroupSortItem(std::vector<SortMenuItem>& items, int chosenTag,
                                               const GroupSortTags& tags);
// Stable sort of `rows` (positions into `groups`) by title (plain byte
// order) or size; a date key changes nothing.
void sortGroupRows(std::vector<size_t>& rows, const std::vector<model::Category>& groups, const SortRequest& request);
// The positions of `groups` whose title contains `keywords`, any case.
std::vector<size_t> searchGroupRows(const std::vector<model::Category>& groups, std::string_view keywords);

// ---- settings sheet ----
// The minimum duplicate size typed into the sheet, in KiB: one optional
// sign and decimal digits, blanks and line breaks around them trimmed. None
// for anything else, and for a value whose bytes (times 1024) leave int64.
std::optional<int64_t> parseMinimumSize(std::string_view text);
// The threshold values offered: 1 to 10.
inline constexpr int64_t kFirstThreshold = 1;
inline constexpr int64_t kLastThreshold = 10;

}  // namespace pages::duplicate
