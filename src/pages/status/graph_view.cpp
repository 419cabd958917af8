#include "pages/status/graph_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"

namespace pages::status {

using namespace graph_constants;

namespace {

// A legend word too wide for its slot (the longer words of German or
// Japanese) is drawn smaller, down to 70 % of the font, before it is cut.
QFont fittedFont(QFont font, const QString& text, double width) {
  const bool points = font.pointSizeF() > 0;
  const double full = points ? font.pointSizeF() : font.pixelSize();
  for (double size = full; size >= full * 0.7; size -= 0.5) {
    if (points)
      font.setPointSizeF(size);
    else
      font.setPixelSize(static_cast<int>(size));
    if (QFontMetricsF(font).horizontalAdvance(text) <= width) break;
  }
  return font;
}

}  // namespace

GraphView::GraphView(QWidget* parent) : QWidget(parent) {}

QColor GraphView::graphicTextColor() { return settings::UIUtil::textColor(settings::UIInfo::nsMyUI("dashboard_graphic_font")); }

GraphColors GraphView::themeColors(const char* strokeKey, const char* fillKey) {
  return GraphColors{settings::UIUtil::themeColor(strokeKey), settings::UIUtil::themeColor(fillKey)};
}

QRectF GraphView::toQt(const GraphRect& rect) const {
  const GraphRect flipped = geometryNow().flipped(rect);
  return {flipped.x, flipped.y, flipped.width, flipped.height};
}

void GraphView::drawRoundedRect(const GraphRect& rect, QPainter* painter, double radius, const QColor& borderColor,
                                const QColor& fillColor) const {
  if (!painter) return;
  QPainterPath path;
  path.addRoundedRect(toQt(rect), radius, radius);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(borderColor, 1.0));
  painter->setBrush(fillColor);
  painter->drawPath(path);
  painter->restore();
}

void GraphView::drawCategoryInfo(QPainter* painter, double offset, const QPixmap& image, const QString& text) const {
  if (!painter) return;
  const GraphGeometry geometry = geometryNow();
  if (!image.isNull()) {
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(toQt(geometry.categoryIcon(offset)), image, QRectF(image.rect()));
    painter->restore();
  }
  // This platform's fonts run wider than the 60-point caption box was drawn
  // for ("270.55 GB"), so the text may use the whole category column around
  // it, still centred under the picture and clear of the bar.
  const double spare = (barCategoryWidth - barCategoryImageWidth) / 2;
  const QRectF caption = toQt(geometry.categoryCaption(offset)).adjusted(-spare, 0, spare, 0);
  const QFont font = settings::ChartFonts::barChartLegendSizeTextFont();
  painter->save();
  painter->setFont(font);
  painter->setPen(graphicTextColor());
  painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop,
                    QFontMetricsF(font).elidedText(text, Qt::ElideRight, caption.width()));
  painter->restore();
}

void GraphView::drawClipRect(QPainter* painter, const GraphRect& barChartRect, GraphRect& clipRect, double percent,
                             const GraphColors& colors) const {
  const GraphRect segment = GraphGeometry::advanceClip(barChartRect, clipRect, percent);
  if (!painter || segment.width <= 0) return;
  painter->save();
  painter->setClipRect(toQt(segment));
  drawRoundedRect(barChartRect, painter, barChartCornerRadius, colors.strokeColor, colors.fillColor);
  painter->restore();
}

void GraphView::drawLegendInfo(QPainter* painter, const GraphRect& barChartRect, int64_t index, const QString& name,
                               const QString& text, int64_t legendCount, const GraphColors& colors) const {
  if (!painter) return;
  const auto slot = GraphGeometry::legendSlot(barChartRect, index, legendCount);
  painter->save();
  painter->setPen(colors.strokeColor);
  painter->setBrush(colors.fillColor);
  painter->drawRect(toQt(slot.square));
  painter->restore();

  const double width = std::max(0.0, slot.textWidth);
  const QFont nameFont = fittedFont(settings::ChartFonts::barChartLegendNameFont(), name, width);
  const QFont textFont = fittedFont(settings::ChartFonts::barChartLegendSizeTextFont(), text, width);
  const double nameHeight = QFontMetricsF(settings::ChartFonts::barChartLegendNameFont()).height();
  const double textHeight = QFontMetricsF(settings::ChartFonts::barChartLegendSizeTextFont()).height();
  const GraphRect nameRect{slot.textX, slot.square.y, width, nameHeight};
  const GraphRect valueRect{slot.textX, slot.square.y - textHeight, width, nameHeight};
  painter->save();
  painter->setPen(graphicTextColor());
  painter->setFont(nameFont);
  painter->drawText(toQt(nameRect), Qt::AlignLeft | Qt::AlignTop,
                    QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, width));
  painter->setFont(textFont);
  painter->drawText(toQt(valueRect), Qt::AlignLeft | Qt::AlignTop,
                    QFontMetricsF(textFont).elidedText(text, Qt::ElideRight, width));
  painter->restore();
}

}  // namespace pages::status
