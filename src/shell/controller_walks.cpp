#include "shell/controller_walks.h"

#include "model/page_table.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"

namespace shell {
namespace {

template <class Half>
RightSplitController* splitAbove(const ViewController& page) {
  auto* half = qobject_cast<Half*>(page.parentViewController());
  return half ? qobject_cast<RightSplitController*>(half->parentViewController()) : nullptr;
}

template <class Half>
RootViewController* rootAbove(const ViewController& page) {
  RightSplitController* split = splitAbove<Half>(page);
  return split ? qobject_cast<RootViewController*>(split->parentViewController()) : nullptr;
}

}  // namespace

RightBottomTabSwitchController* bottomHalfOfTopPage(const ViewController& page) {
  RightSplitController* split = splitAbove<RightTopTabSwitchController>(page);
  if (split == nullptr) return nullptr;
  return qobject_cast<RightBottomTabSwitchController*>(
      split->childViewController(RightSplitController::chilrenDict().at("BottomController")));
}

RightTopTabSwitchController* topHalfOfBottomPage(const ViewController& page) {
  RightSplitController* split = splitAbove<RightBottomTabSwitchController>(page);
  if (split == nullptr) return nullptr;
  return qobject_cast<RightTopTabSwitchController*>(
      split->childViewController(RightSplitController::chilrenDict().at("TopController")));
}

LeftTabSwitchController* leftNodeOfTopPage(const ViewController& page) {
  RootViewController* root = rootAbove<RightTopTabSwitchController>(page);
  if (root == nullptr) return nullptr;
  return qobject_cast<LeftTabSwitchController*>(
      root->childViewController(RootViewController::chilrenDict().at("LeftController")));
}

LeftTableViewController* sidebarOfBottomPage(const ViewController& page) {
  RootViewController* root = rootAbove<RightBottomTabSwitchController>(page);
  auto* left = root ? qobject_cast<LeftTabSwitchController*>(
                          root->childViewController(RootViewController::chilrenDict().at("LeftController")))
                    : nullptr;
  return left ? qobject_cast<LeftTableViewController*>(left->childViewController(0)) : nullptr;
}

ViewController* counterpartOfPage(const ViewController& page, bool pageIsTop, std::string_view pageName) {
  auto index = model::PageTable::childIndex(pageName);
  if (!index) return nullptr;
  ViewController* otherHalf = pageIsTop ? static_cast<ViewController*>(bottomHalfOfTopPage(page))
                                        : static_cast<ViewController*>(topHalfOfBottomPage(page));
  return otherHalf ? otherHalf->childViewController(*index) : nullptr;
}

}  // namespace shell
