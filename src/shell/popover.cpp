#include "shell/popover.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {
Popover::Popover() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("popover");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void Popover::setContentViewController(QWidget* content) {
  delete content_;
  content_ = content;
  if (content_ != nullptr) layout()->addWidget(content_);
  adjustSize();
}

void Popover::showRelativeTo(const QRect& anchor) {
  adjustSize();
  const QPoint pointer = QCursor::pos();
  QPoint origin = anchor.isEmpty() ? pointer : QPoint(anchor.center().x(), anchor.bottom() + 1);
  QRect frame(QPoint(origin.x() - width() / 2, origin.y()), size());
  if (QScreen* screen = QGuiApplication::screenAt(anchor.isEmpty() ? pointer : anchor.center())) {
    const QRect area = screen->availableGeometry();
    // A panel at the bottom edge: open above the icon instead.
    if (frame.bottom() > area.bottom() && !anchor.isEmpty()) frame.moveBottom(anchor.top() - 1);
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
  }
  move(frame.topLeft());
  show();
  raise();
  activateWindow();
}

void Popover::performClose(QObject* /*sender*/) {
  hide();
}

}  // namespace shell
