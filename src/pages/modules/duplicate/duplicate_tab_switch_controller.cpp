/*
 * Moves between the kind chart and the group list, and keeps the child name and kind word chosen
 * last in statics shared by the whole run. The group list reads the kind word back when it
 * reloads.
 */
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"

#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"

namespace pages {

std::string DuplicateTabSwitchController::currentToName = "All";
std::string DuplicateTabSwitchController::currentToKind;

DuplicateTabSwitchController::DuplicateTabSwitchController(QWidget* parent) : shell::TabSwitchController(parent) {}

const std::map<std::string, int64_t>& DuplicateTabSwitchController::chilrenDict() {
  static const std::map<std::string, int64_t> dict = {{std::string(duplicate::kAllPage), 0},
                                                       {std::string(duplicate::kOtherKindPage), 1}};
  return dict;
}

void DuplicateTabSwitchController::resetForTesting() {
  currentToName = "All";
  currentToKind.clear();
}

void DuplicateTabSwitchController::rootTransitionChildren(std::string from, std::string to, std::string toKind,
                                                          shell::TransitionOption option) {
  const auto fromIndex = chilrenDict().find(from);
  const auto toIndex = chilrenDict().find(to);
  // An unknown name leaves both statics and the shown child as they were.
  if (fromIndex == chilrenDict().end() || toIndex == chilrenDict().end()) return;
  // Set before the reload below, which filters by this word.
  currentToKind = toKind;
  currentToName = to;
  // Going from videos to music is "Other Kind" to "Other Kind": child 1 stays, and its list is
  // refilled from row 0.
  if (from == to && to != duplicate::kAllPage) {
    if (auto* kinds = dynamic_cast<DuplicateTopKindController*>(childViewController(toIndex->second))) {
      kinds->categoryRow = 0;
      kinds->reloadCateData();
      kinds->reloadData();
    }
    return;
  }
  transition(fromIndex->second, toIndex->second, option);
}

}  // namespace pages
