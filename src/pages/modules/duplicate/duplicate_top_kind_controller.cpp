/*
 * Supplies what the shared group list page needs for duplicates: its settings, the groups to list
 * and the bar below. The groups come from the service, filtered by the kind word that the tab
 * controller stored last, so that word must be set before a reload.
 */
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"

#include "duplicates/duplicate_service.h"
#include "model/page_table.h"
#include "pages/modules/duplicate/duplicate_bottom_detail_controller.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/group_dd.h"
#include "shell/right_split_controller.h"

namespace pages {

DuplicateTopKindController::DuplicateTopKindController(QWidget* parent)
    : GroupListPage({.moduleIndex = duplicates::DuplicateService::moduleIndex,
                     .sortTags = duplicate::kDuplicateSortTags,
                     .searchGroups = false,
                     .iconsForOtherFiles = true,
                     .mirrorSameFiles = false},
                    parent) {}

void DuplicateTopKindController::reloadCateData() {
  // An empty or unknown word lists the "other" kind, as kindOfWord maps it there.
  groupDD()->reloadData(
      duplicates::DuplicateService::filterFile(duplicate::kindOfWord(DuplicateTabSwitchController::currentToKind)));
}

DuplicateBottomDetailController* DuplicateTopKindController::getDuplicateBottomDetailController() const {
  const shell::ViewController* up = this;
  // Stops early when a parent is missing. The cast of a null pointer gives null, so a page outside
  // a split gets nullptr.
  for (int i = 0; i < 4 && up != nullptr; ++i) up = up->parentViewController();
  auto* split = qobject_cast<const shell::RightSplitController*>(up);
  if (split == nullptr) return nullptr;
  auto* bottom = qobject_cast<shell::RightBottomTabSwitchController*>(
      split->childViewController(shell::RightSplitController::chilrenDict().at("BottomController")));
  const auto index = model::PageTable::childIndex("Duplicate Detail");
  if (bottom == nullptr || !index) return nullptr;
  return qobject_cast<DuplicateBottomDetailController*>(bottom->childViewController(*index));
}

// Can be null, just as the lookup can.
duplicate::GroupBottomBar* DuplicateTopKindController::bottomBar() const { return getDuplicateBottomDetailController(); }

}  // namespace pages
