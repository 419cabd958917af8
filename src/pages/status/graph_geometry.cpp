#include "pages/status/graph_geometry.h"

#include <algorithm>
#include <cmath>

namespace pages::status {

using namespace graph_constants;

GraphRect GraphGeometry::barChartRectangle(double offset) const {
  return {marginSize + barCategoryWidth, height_ - marginSize - barHeight - offset,
          width_ - 2 * marginSize - barCategoryWidth, barHeight};
}

GraphRect GraphGeometry::barChartLegendRectangle(double offset) const {
  GraphRect bar = barChartRectangle(offset);
  bar.y -= bar.height + marginSize;
  return bar;
}

GraphRect GraphGeometry::categoryIcon(double offset) const {
  return {marginSize, height_ - barCategoryImageHeight - offset, barCategoryImageWidth, barCategoryImageHeight};
}

GraphRect GraphGeometry::categoryCaption(double offset) const {
  return {marginSize, height_ - barCategoryImageHeight - offset - barCategoryTextHeight, barCategoryImageWidth,
          barCategoryTextHeight};
}

GraphGeometry::LegendSlot GraphGeometry::legendSlot(const GraphRect& bar, int64_t index, int64_t count) {
  const double entryWidth = bar.width / static_cast<double>(std::max<int64_t>(count, 1));
  const double x0 = bar.x + std::floor(static_cast<double>(index) * entryWidth);
  const double y0 = bar.y - marginSize;
  return {{x0, y0, barChartLegendSquareSize, barChartLegendSquareSize},
          x0 + barChartLegendSquareSize + legendTextMargin,
          entryWidth - barChartLegendSquareSize - 2 * legendTextMargin};
}

GraphRect GraphGeometry::advanceClip(const GraphRect& bar, GraphRect& clip, double percent) {
  const double share = std::isfinite(percent) ? percent : 0.0;
  clip.width = std::max(0.0, std::floor(bar.width * share));
  GraphRect segment = clip;
  clip.x = clip.maxX();
  return segment;
}

}  // namespace pages::status
