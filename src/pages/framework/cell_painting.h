#pragma once
// What the painted list cells share: a theme text style, the tri-state check
// box, and one line of text cut to its rectangle. GUI thread only.
#include <cstdint>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "platform/core/types.h"
#include "settings/my_ui.h"

class QPainter;
class QWidget;

namespace pages {

struct TextStyle {
  QFont font;
  QColor color;
};
// The font and text colour of a theme style.
TextStyle textStyle(const settings::MyUI& myui);

// A check box showing `checked` (1 on, -1 mixed, otherwise off) in the
// style of `widget` (the application's when null); greyed when not `enabled`.
void paintCheckBox(QPainter& painter, const QRect& rect, int64_t checked, const QWidget* widget, bool enabled = true);

// A row's date as the lists write it: "yyyy-MM-dd HH:mm", local time.
QString listDateText(platform::Date date);

// One line, elided at the right edge when it does not fit.
void drawLine(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// One line in the style's font, made smaller (down to `smallest` of its size)
// when the text does not fit, and elided at the right only below that.
void drawFittedLine(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style,
                    double smallest = 0.8, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A file name, path or address in one line: when it does not fit, its middle
// gives way, so that both where it starts and how it ends stay readable.
void drawPathLine(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style);
// `text` cut in the middle to `width` pixels in `font` (whole when it fits).
QString middleElided(const QString& text, const QFont& font, int width);

}  // namespace pages
