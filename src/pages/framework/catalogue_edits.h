#pragma once
// What the pages' check boxes and clean ends do to the module catalogue
// (model::AppModuleService::appModules), apart from any widget: how a
// clicked box is addressed, the same file checked in the module's other
// categories, and the pruning of categories a clean emptied. Every function
// here touches the catalogue and so runs on the main queue only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/catalogue_records.h"

namespace pages {

// The arguments of AppModuleService::updateState for one clicked box.
struct CheckAddress {
  int64_t categoryIndex = 0;
  std::optional<int64_t> fileIndex;
  std::optional<int64_t> childrenIndex;
  bool operator==(const CheckAddress&) const = default;
};

// A category row: every file and child of the category.
CheckAddress categoryBoxAddress(int64_t categoryIndex);
// A row of the file outline at `level` (0 = a file of the category, 1 = a
// child of the file `parentFindex`). Deeper rows have no box: a child's
// findex only counts within its own parent, so a level-2 row cannot be
// addressed; none.
std::optional<CheckAddress> outlineBoxAddress(int level, bool expandable, int64_t findex, int64_t parentFindex,
                                              int64_t categoryIndex);

// The box state a click leaves: mixed (-1) turns on.
inline int64_t stateAfterClick(int64_t boxState) { return boxState == -1 ? 1 : boxState; }

// Gives `state` to every top-level file of the module's categories other
// than `categoryIndex` whose URL is one of `urls` (compared as strings),
// the files alone (their children untouched), every category recomputed
// once. One pass over the module, however many URLs.
void applyStateToSameFiles(int64_t moduleIndex, int64_t categoryIndex, const std::vector<std::string_view>& urls,
                           int64_t state);

// After a clean: every category that was not off takes the state its files
// now have (a partly checked category whose checked files all went is off;
// an emptied one too). Off categories stay off.
void recomputeCategoryStates(int64_t moduleIndex);

// Removes every category with at most `bound` top-level files (a negative
// bound removes none) and numbers the rest's `finder` 0, 1, ... Sizes,
// states and files of the rest are untouched.
void pruneCategories(std::vector<model::Category>& categories, int64_t bound);
// The same on a module of the catalogue; a module without a category list
// is left alone.
void updateDeleteAfterCategory(int64_t moduleIndex, int64_t bound = 1);

}  // namespace pages
