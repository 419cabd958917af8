#pragma once
// The right-hand side of the main window: a vertical split of a top and a
// bottom half, each a tab controller holding all 21 pages in page-table
// order. Both halves always show the pages of one page name ("<Module>
// Overview", "<Module> Detail" or "cleanDoneView"); the sidebar and the
// pages move them only through the three transition operations here.
//
// The storyboard creates the split with its halves and pages once; they live
// with the window. The statics (the page table, the per-module Overview or
// Detail memory) live for the run and are used on the main thread only.
//
// A page name outside the page table (say one built from "None") changes
// nothing: it is logged and ignored.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <QSplitter>

#include "model/page_table.h"
#include "shell/tab_switch_controller.h"
#include "shell/view_controller.h"

namespace shell {

// The top half's tab controller.
class RightTopTabSwitchController : public TabSwitchController {
  Q_OBJECT

 public:
  using TabSwitchController::TabSwitchController;

  // Switches this half from one page name to another; unknown names change
  // nothing.
  void rootTransitionChildren(std::string_view from, std::string_view to, TransitionOption option);
};

// The bottom half's tab controller; pages move both halves through it.
class RightBottomTabSwitchController : public TabSwitchController {
  Q_OBJECT

 public:
  using TabSwitchController::TabSwitchController;

  void rootTransitionChildren(std::string_view from, std::string_view to, TransitionOption option);
  // Moves both halves to `toName` when this controller sits in a
  // RightSplitController; otherwise does nothing. Overview to Detail slides
  // left, back slides right.
  void transitionDetailOrOverview(std::string_view toName, TransitionOption option);
};

// A split whose divider has no thickness and cannot be dragged.
class SplitView : public QSplitter {
  Q_OBJECT

 public:
  explicit SplitView(QWidget* parent = nullptr);
  int dividerThickness() const { return 0; }

 protected:
  QSplitterHandle* createHandle() override;
};

class RightSplitController : public ViewController {
  Q_OBJECT

 public:
  using StatusDict = std::map<std::string, int64_t, std::less<>>;

  explicit RightSplitController(QWidget* parent = nullptr);

  // "TopController" 0, "BottomController" 1.
  static const std::map<std::string, int64_t, std::less<>>& chilrenDict();
  static const model::PageTable::Dict& tabChildrenDict() { return model::PageTable::tabChildrenDict(); }
  // Module name to 0 (show its Overview pages) or 1 (its Detail pages); the
  // ten module names at 0 to begin with. A missing name reads as 0.
  static StatusDict& viewStatusDict();
  static int64_t viewNameConvertViewNumber(std::string_view name) {
    return model::PageTable::viewNameConvertViewNumber(name);
  }
  static std::string viewNumberConvertViewName(int64_t number) {
    return model::PageTable::viewNumberConvertViewName(number);
  }
  static std::pair<int64_t, std::string> stringDeleteOverviewOrDetail(std::string_view toName) {
    return model::PageTable::stringDeleteOverviewOrDetail(toName);
  }

  // Adds the next half (top first, then bottom) as a child and into the split.
  void addHalf(TabSwitchController* half);

  SplitView* horizontalSplitView() const { return horizontalSplitView_; }
  const std::string& currentRightTopController() const { return currentRightTopController_; }
  const std::string& currentRightBottomController() const { return currentRightBottomController_; }
  RightTopTabSwitchController* rightTopController() const { return rightTopController_; }
  RightBottomTabSwitchController* rightBottomController() const { return rightBottomController_; }

  // The sidebar's switch: top and bottom half each with its own option.
  void leftViewTransitionRightTopAndBottomView(std::string_view toName, TransitionOption topOption,
                                               TransitionOption bottomOption);
  // A page's switch: both halves with one option.
  void rightBottomViewTransitionRightTopAndBottomView(std::string_view toName, TransitionOption option);
  // true: hands the module and the freed bytes to the clean-done pages and
  // slides both halves to them (left); false: slides back (right) to the
  // module's Overview or Detail pages, whichever it showed before. The count
  // is accepted and not used.
  void cleanDoneViewTransition(bool to, int64_t moduleIndex, int64_t cleanSize, int64_t cleanNumber);
  // Records whether the page's module now shows its Overview or Detail.
  static void viewStatusChangeStatus(std::string_view toName);

  // "<Module> Overview" or "<Module> Detail" by the module's status.
  static std::string modulePageName(int64_t moduleIndex);

  void viewWillAppear() override;

  // Back to the ten names at 0.
  static void resetViewStatusForTesting();

 private:
  bool switchHalves(std::string_view from, std::string_view to, TransitionOption topOption,
                    TransitionOption bottomOption);
  // Gives the halves the heights the page shown in them needs.
  void fitHalves(std::string_view page);

  SplitView* horizontalSplitView_;
  std::string currentRightTopController_ = "System Status Overview";
  std::string currentRightBottomController_ = "System Status Overview";
  RightTopTabSwitchController* rightTopController_ = nullptr;
  RightBottomTabSwitchController* rightBottomController_ = nullptr;
};

}  // namespace shell
