#include "shell/scroll_bar_look.h"

#include <QWidget>

namespace shell {

void setScrollBarLook(QWidget& window) {
  window.setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: rgba(0, 0, 0, 10); width: 12px; margin: 0; border: none; }"
      "QScrollBar:horizontal { background: rgba(0, 0, 0, 10); height: 12px; margin: 0; border: none; }"
      "QScrollBar::handle { background: rgba(0, 0, 0, 90); border-radius: 4px; margin: 2px; }"
      "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgba(0, 0, 0, 140); }"
      "QScrollBar::handle:vertical { min-height: 28px; }"
      "QScrollBar::handle:horizontal { min-width: 28px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
}

}  // namespace shell
