#pragma once
// The one way the shell paints a widget's background: the platform's "layer
// background colour" of a view. Children inherit the colour as their window
// colour unless they set their own.
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace shell {

inline void setBackgroundColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::Base, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace shell
