#include "shell/right_split_controller.h"

#include <QSplitterHandle>
#include <QVBoxLayout>

#include "model/module_index.h"
#include "shell/clean_done_hand_over.h"
#include "platform/core/log_util.h"

namespace shell {
namespace {

using model::PageTable;

RightSplitController::StatusDict initialStatus() {
  RightSplitController::StatusDict status;
  for (const auto& module : model::module_index::kModules) status.emplace(std::string(module.name), 0);
  return status;
}

// Page indices of both names, or nothing (logged) when either is unknown.
std::optional<std::pair<int64_t, int64_t>> indicesOf(std::string_view from, std::string_view to,
                                                     std::string_view caller) {
  auto fromIndex = PageTable::childIndex(from);
  auto toIndex = PageTable::childIndex(to);
  if (fromIndex && toIndex) return std::pair{*fromIndex, *toIndex};
  platform::LogUtil::log("unknown page name \"" + std::string(fromIndex ? to : from) + "\"", __FILE__, caller,
                         __LINE__);
  return std::nullopt;
}

void switchHalf(TabSwitchController& half, std::string_view from, std::string_view to, TransitionOption option,
                std::string_view caller) {
  if (auto indices = indicesOf(from, to, caller)) half.transition(indices->first, indices->second, option);
}

// The handle of SplitView: nothing to see, nothing to drag.
class FixedHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;
  QSize sizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent*) override {}
  void mousePressEvent(QMouseEvent*) override {}
  void mouseMoveEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}
};

}  // namespace

void RightTopTabSwitchController::rootTransitionChildren(std::string_view from, std::string_view to,
                                                         TransitionOption option) {
  switchHalf(*this, from, to, option, __func__);
}

void RightBottomTabSwitchController::rootTransitionChildren(std::string_view from, std::string_view to,
                                                            TransitionOption option) {
  switchHalf(*this, from, to, option, __func__);
}

void RightBottomTabSwitchController::transitionDetailOrOverview(std::string_view toName, TransitionOption option) {
  if (auto* split = qobject_cast<RightSplitController*>(parentViewController()))
    split->rightBottomViewTransitionRightTopAndBottomView(toName, option);
}

SplitView::SplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
  setHandleWidth(0);
  setChildrenCollapsible(false);
}

QSplitterHandle* SplitView::createHandle() {
  auto* handle = new FixedHandle(orientation(), this);
  handle->setCursor(Qt::ArrowCursor);
  return handle;
}

RightSplitController::RightSplitController(QWidget* parent)
    : ViewController(parent), horizontalSplitView_(new SplitView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(horizontalSplitView_);
}

const std::map<std::string, int64_t, std::less<>>& RightSplitController::chilrenDict() {
  static const std::map<std::string, int64_t, std::less<>> table = {{"TopController", 0}, {"BottomController", 1}};
  return table;
}

RightSplitController::StatusDict& RightSplitController::viewStatusDict() {
  static StatusDict status = initialStatus();
  return status;
}

void RightSplitController::resetViewStatusForTesting() { viewStatusDict() = initialStatus(); }

void RightSplitController::addHalf(TabSwitchController* half) {
  addChildViewController(half);
  horizontalSplitView_->addWidget(half);
  if (horizontalSplitView_->count() == 2) fitHalves(currentRightTopController_);
}

void RightSplitController::fitHalves(std::string_view page) {
  if (horizontalSplitView_->count() != 2) return;
  // A Detail page is lists above a bar of buttons: the lists take everything
  // the bar leaves, also when the window grows. Overview and clean-done pages
  // show a title and picture above, and their button and features below.
  constexpr int kDetailBarHeight = 150;
  const bool lists = page.ends_with(" Detail");
  horizontalSplitView_->setStretchFactor(0, lists ? 1 : 2);
  horizontalSplitView_->setStretchFactor(1, lists ? 0 : 3);
  const int total = horizontalSplitView_->height();
  if (total <= 0) return;  // not laid out yet: the stretch factors decide
  const int bottom = lists ? kDetailBarHeight : total * 3 / 5;
  horizontalSplitView_->setSizes({total - bottom, bottom});
}

void RightSplitController::viewWillAppear() {
  ViewController::viewWillAppear();
  rightTopController_ = qobject_cast<RightTopTabSwitchController*>(childViewController(chilrenDict().at("TopController")));
  rightBottomController_ =
      qobject_cast<RightBottomTabSwitchController*>(childViewController(chilrenDict().at("BottomController")));
}

bool RightSplitController::switchHalves(std::string_view from, std::string_view to, TransitionOption topOption,
                                        TransitionOption bottomOption) {
  if (!PageTable::childIndex(to)) {
    platform::LogUtil::log("unknown page name \"" + std::string(to) + "\"", __FILE__, __func__, __LINE__);
    return false;
  }
  if (rightTopController_ != nullptr) rightTopController_->rootTransitionChildren(from, to, topOption);
  if (rightBottomController_ != nullptr) rightBottomController_->rootTransitionChildren(from, to, bottomOption);
  fitHalves(to);
  return true;
}

void RightSplitController::leftViewTransitionRightTopAndBottomView(std::string_view toName,
                                                                   TransitionOption topOption,
                                                                   TransitionOption bottomOption) {
  // Both current names are always equal, so the top one names the source.
  if (!switchHalves(currentRightTopController_, toName, topOption, bottomOption)) return;
  currentRightTopController_ = toName;
  currentRightBottomController_ = toName;
  viewStatusChangeStatus(currentRightTopController_);
}

void RightSplitController::rightBottomViewTransitionRightTopAndBottomView(std::string_view toName,
                                                                          TransitionOption option) {
  if (!switchHalves(currentRightTopController_, toName, option, option)) return;
  currentRightTopController_ = toName;
  currentRightBottomController_ = toName;
  viewStatusChangeStatus(currentRightTopController_);
}

void RightSplitController::cleanDoneViewTransition(bool to, int64_t moduleIndex, int64_t cleanSize,
                                                   int64_t /*cleanNumber*/) {
  const std::string cleanDone(PageTable::kCleanDoneView);
  if (to) {
    CleanDoneHandOver::cleanSize = cleanSize;
    CleanDoneHandOver::moduleIndex = moduleIndex;
    switchHalves(currentRightTopController_, cleanDone, TransitionOption::slideLeft, TransitionOption::slideLeft);
    currentRightTopController_ = cleanDone;
    currentRightBottomController_ = cleanDone;
    return;
  }
  const std::string name = modulePageName(moduleIndex);
  // The way back always starts at the clean-done pages, whatever was shown.
  if (!switchHalves(cleanDone, name, TransitionOption::slideRight, TransitionOption::slideRight)) return;
  currentRightTopController_ = name;
  currentRightBottomController_ = name;
}

void RightSplitController::viewStatusChangeStatus(std::string_view toName) {
  auto [status, module] = stringDeleteOverviewOrDetail(toName);
  viewStatusDict()[module] = status;
}

std::string RightSplitController::modulePageName(int64_t moduleIndex) {
  const std::string module = viewNumberConvertViewName(moduleIndex);
  const auto& status = viewStatusDict();
  auto it = status.find(module);
  const bool detail = it != status.end() && it->second != 0;
  return detail ? PageTable::detailPageName(module) : PageTable::overviewPageName(module);
}

}  // namespace shell
