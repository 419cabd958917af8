#include "pages/overview/overview_members.h"

#include "model/module_index.h"

namespace pages {

const std::vector<OverviewMember>& overviewMembers() {
  namespace mi = model::module_index;
  static const std::vector<OverviewMember> members = {
      {.key = "Junk File", .moduleIndex = mi::kJunkFile, .detailName = "Junk File Detail"},
      {.key = "Clutter", .moduleIndex = mi::kClutter, .detailName = "Clutter Detail"},
      {.key = "LargeAndOld File", .moduleIndex = mi::kLargeAndOldFile, .detailName = "LargeAndOld File Detail"},
      {.key = "Duplicate",
       .moduleIndex = mi::kDuplicate,
       .detailName = "Duplicate Detail",
       .reloadOnDone = false,
       .folderChoice = true,
       .resetButtonLater = true},
      {.key = "Similar", .moduleIndex = mi::kSimilar, .detailName = "Similar Detail", .folderChoice = true},
      {.key = "Uninstall", .moduleIndex = mi::kUninstall, .detailName = "Uninstall Detail"},
      {.key = "Extensions", .moduleIndex = mi::kExtensions, .detailName = "Extensions Detail", .reloadOnDone = false},
      {.key = "Privacy", .moduleIndex = mi::kPrivacy, .detailName = "Privacy Detail", .browserCheck = true},
  };
  return members;
}

const OverviewMember* overviewMember(int64_t moduleIndex) {
  for (const auto& member : overviewMembers())
    if (member.moduleIndex == moduleIndex) return &member;
  return nullptr;
}

}  // namespace pages
