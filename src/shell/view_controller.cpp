#include "shell/view_controller.h"

#include <QMetaObject>
#include <QPointer>
#include <QHideEvent>
#include <QShowEvent>

namespace shell {

ViewController::ViewController(QWidget* parent) : QWidget(parent) {}

ViewController* ViewController::childViewController(std::ptrdiff_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void ViewController::addChildViewController(ViewController* child) {
  child->parentViewController_ = this;
  children_.push_back(child);
}

void ViewController::loadViewIfNeeded() {
  if (!loaded_) {
    loaded_ = true;
    viewDidLoad();
  }
  for (ViewController* child : children_) child->loadViewIfNeeded();
}

void ViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window coming back from the task bar is not a new appearance.
  if (event->spontaneous()) return;
  appeared_ = true;
  loadViewIfNeeded();
  viewWillAppear();
  QMetaObject::invokeMethod(
      this, [self = QPointer<ViewController>(this)] {
        if (self && self->isVisible()) self->viewDidAppear();
      },
      Qt::QueuedConnection);
}

void ViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimise hides the window spontaneously; it comes back the same way.
  if (event->spontaneous() || !appeared_) return;
  appeared_ = false;
  viewDidDisappear();
}

}  // namespace shell
