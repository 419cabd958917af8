#pragma once
// The base of the popover's horizontal bar graphs (processor, memory, disk
// and battery): an icon with a
// caption at the left, a rounded stacked bar at the right and a legend row
// under it. The base draws nothing by itself; a graph's paintEvent calls
// these operations in a fixed order. Positions come from GraphGeometry in
// the drawing's bottom-left coordinates and are flipped once into Qt's.
//
// A null painter skips every shape and the icon, but the clip still
// advances, so later segments keep their places. Owned by its page through
// Qt's parent; main thread only.
#include <string_view>

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "pages/status/graph_geometry.h"

class QPainter;

namespace pages::status {

// The colours of one segment and its legend square.
struct GraphColors {
  QColor strokeColor;
  QColor fillColor;
};

class GraphView : public QWidget {
  Q_OBJECT

 public:
  explicit GraphView(QWidget* parent = nullptr);

  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color) { textColor_ = color; }

  // Asks for a repaint; the graph samples its figures when it paints.
  virtual void redraw() {
    countRedraw();
    update();
  }
  int redrawCount() const { return redraws_; }

  GraphGeometry geometryNow() const { return GraphGeometry(width(), height()); }
  GraphRect barChartRectangle(double offset) const { return geometryNow().barChartRectangle(offset); }
  GraphRect barChartLegendRectangle(double offset) const { return geometryNow().barChartLegendRectangle(offset); }

  // Rectangles are in the drawing's bottom-left coordinates.
  void drawRoundedRect(const GraphRect& rect, QPainter* painter, double radius, const QColor& borderColor,
                       const QColor& fillColor) const;
  void drawCategoryInfo(QPainter* painter, double offset, const QPixmap& image, const QString& text) const;
  void drawClipRect(QPainter* painter, const GraphRect& barChartRect, GraphRect& clipRect, double percent,
                    const GraphColors& colors) const;
  void drawLegendInfo(QPainter* painter, const GraphRect& barChartRect, int64_t index, const QString& name,
                      const QString& text, int64_t legendCount, const GraphColors& colors) const;

  // A segment's colours by their theme keys.
  static GraphColors themeColors(const char* strokeKey, const char* fillKey);

 protected:
  void countRedraw() { ++redraws_; }
  // The texts' colour: the theme's "dashboard_graphic_font".
  static QColor graphicTextColor();
  QRectF toQt(const GraphRect& rect) const;

 private:
  QColor textColor_ = Qt::black;
  int redraws_ = 0;
};

}  // namespace pages::status
