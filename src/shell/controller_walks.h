#pragma once
// The walks through the main window's controller tree by which pages, the
// sidebar and the root find each other: up by parents, down by the child
// indices of RootViewController::chilrenDict() and
// RightSplitController::chilrenDict(). Every step checks the class of the
// controller it reaches; a controller of another class ends the walk with
// nullptr, and the caller skips the work that needed it. Main thread only.
#include <string_view>

namespace shell {

class LeftTabSwitchController;
class LeftTableViewController;
class RightBottomTabSwitchController;
class RightTopTabSwitchController;
class ViewController;

// A top page: its half, the split, the split's "BottomController".
RightBottomTabSwitchController* bottomHalfOfTopPage(const ViewController& page);
// A bottom page: its half, the split, the split's "TopController".
RightTopTabSwitchController* topHalfOfBottomPage(const ViewController& page);
// A top page: three parents up to the root, its "LeftController".
LeftTabSwitchController* leftNodeOfTopPage(const ViewController& page);
// A bottom page: three parents up to the root, its "LeftController", that
// node's child 0.
LeftTableViewController* sidebarOfBottomPage(const ViewController& page);
// The page of the same name in the other half.
ViewController* counterpartOfPage(const ViewController& page, bool pageIsTop, std::string_view pageName);

}  // namespace shell
