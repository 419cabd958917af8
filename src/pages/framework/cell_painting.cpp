#include "pages/framework/cell_painting.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QStyleOptionButton>

#include "model/folder_info.h"
#include "settings/widgets/ui_util.h"

namespace pages {

TextStyle textStyle(const settings::MyUI& myui) {
  return {settings::UIUtil::font(myui), settings::UIUtil::textColor(myui)};
}

void paintCheckBox(QPainter& painter, const QRect& rect, int64_t checked, const QWidget* widget, bool enabled) {
  QStyleOptionButton box;
  box.rect = rect;
  box.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
  box.state |= checked == model::kChecked         ? QStyle::State_On
               : checked == model::kPartlyChecked ? QStyle::State_NoChange
                                                  : QStyle::State_Off;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
}

void drawLine(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style, Qt::Alignment align) {
  painter.setFont(style.font);
  painter.setPen(style.color);
  painter.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine,
                   QFontMetrics(style.font).elidedText(text, Qt::ElideRight, rect.width()));
}

void drawFittedLine(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style,
                    double smallest, Qt::Alignment align) {
  TextStyle fitted = style;
  const double wanted = style.font.pointSizeF();
  while (wanted > 0 && fitted.font.pointSizeF() - 0.5 >= wanted * smallest &&
         QFontMetrics(fitted.font).elidedText(text, Qt::ElideRight, rect.width()) != text)
    fitted.font.setPointSizeF(fitted.font.pointSizeF() - 0.5);
  drawLine(painter, rect, text, fitted, align);
}

void drawPathLine(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style) {
  painter.setFont(style.font);
  painter.setPen(style.color);
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   middleElided(text, style.font, rect.width()));
}

QString middleElided(const QString& text, const QFont& font, int width) {
  return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, std::max(0, width));
}

QString listDateText(platform::Date date) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace pages
