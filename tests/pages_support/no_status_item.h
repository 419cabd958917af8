#pragma once
// A status item with no tray button, for page tests that launch the window
// offscreen (no system tray there). Main thread only.
#include <functional>

#include <QIcon>
#include <QRect>

#include "shell/status_item.h"

namespace pagetest {

class NoStatusItem : public shell::StatusItem {
 public:
  bool hasButton() const override { return false; }
  void setImage(const QIcon&) override {}
  void setAction(std::function<void()>) override {}
  void setMenu(QMenu*) override {}
  QRect buttonGeometry() const override { return {}; }
};

}  // namespace pagetest
