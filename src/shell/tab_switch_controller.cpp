#include "shell/tab_switch_controller.h"

#include <atomic>

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace shell {
namespace {

std::atomic<int> gDurationMs{250};

// Where the incoming page starts; the leaving page ends at the opposite.
QPoint entryOffset(TransitionOption option, const QSize& size) {
  switch (option) {
    case TransitionOption::slideLeft:
      return {size.width(), 0};
    case TransitionOption::slideRight:
      return {-size.width(), 0};
    case TransitionOption::slideUp:
      return {0, size.height()};
    case TransitionOption::slideDown:
      return {0, -size.height()};
    case TransitionOption::none:
      break;
  }
  return {};
}

}  // namespace

TabSwitchController::TabSwitchController(QWidget* parent) : ViewController(parent) {}

void TabSwitchController::setAnimationDuration(int milliseconds) { gDurationMs = milliseconds < 0 ? 0 : milliseconds; }

void TabSwitchController::addPage(ViewController* page) {
  addChildViewController(page);
  page->setParent(this);
  page->setGeometry(rect());
  if (shown_ < 0) {
    shown_ = 0;
    page->show();
  } else {
    page->hide();
  }
}

bool TabSwitchController::transition(int64_t fromIndex, int64_t toIndex, TransitionOption option) {
  ViewController* from = childViewController(fromIndex);
  ViewController* to = childViewController(toIndex);
  if (from == nullptr || to == nullptr) return false;
  last_ = Transition{fromIndex, toIndex, option};
  finishAnimation();
  if (toIndex == shown_) return true;
  // The page on screen leaves even when the caller's idea of it differs.
  ViewController* leaving = shownPage() != nullptr ? shownPage() : from;
  shown_ = toIndex;
  startSlide(leaving, to, option);
  return true;
}

void TabSwitchController::startSlide(ViewController* from, ViewController* to, TransitionOption option) {
  const QPoint offset = entryOffset(option, size());
  to->setGeometry(rect());
  if (gDurationMs == 0 || offset.isNull() || !isVisible()) {
    from->hide();
    from->move(0, 0);
    to->show();
    return;
  }
  to->move(offset);
  to->show();
  to->raise();
  leaving_ = from;
  auto* group = new QParallelAnimationGroup(this);
  for (auto [page, start, end] : {std::tuple{to, offset, QPoint()}, std::tuple{from, QPoint(), -offset}}) {
    auto* slide = new QPropertyAnimation(page, "pos", group);
    slide->setDuration(gDurationMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(start);
    slide->setEndValue(end);
    group->addAnimation(slide);
  }
  connect(group, &QAbstractAnimation::finished, this, &TabSwitchController::finishAnimation);
  animation_ = group;
  group->start();
}

bool TabSwitchController::isAnimating() const { return animation_ != nullptr; }

void TabSwitchController::finishAnimation() {
  if (animation_) {
    QParallelAnimationGroup* group = animation_;
    animation_ = nullptr;
    group->disconnect(this);
    group->stop();
    group->deleteLater();  // may be inside its own finished() signal
  }
  if (leaving_) {
    leaving_->hide();
    leaving_ = nullptr;
  }
  for (ViewController* page : childViewControllers()) page->move(0, 0);
}

void TabSwitchController::resizeEvent(QResizeEvent* event) {
  ViewController::resizeEvent(event);
  finishAnimation();
  for (ViewController* page : childViewControllers()) page->setGeometry(rect());
}

}  // namespace shell
