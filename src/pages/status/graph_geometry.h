#pragma once
// Where the popover's bar graphs put their pieces. Everything is worked out
// in the drawing's own bottom-left coordinates (y grows upward, offsets are
// measured down from the top edge) and turned into Qt's top-left coordinates
// by one flip at the end. Plain values, no Qt; any thread.
#include <cstdint>

namespace pages::status {

struct GraphRect {
  double x = 0, y = 0, width = 0, height = 0;
  double maxX() const { return x + width; }
  bool operator==(const GraphRect&) const = default;
};

// The layout constants every bar graph shares.
namespace graph_constants {
inline constexpr double barHeight = 20;
inline constexpr double marginSize = 20;
inline constexpr double barChartCornerRadius = 4;
inline constexpr double barChartLegendSquareSize = 8;
inline constexpr double legendTextMargin = 5;
inline constexpr double barCategoryWidth = 100;
inline constexpr double barCategoryHeight = 100;
inline constexpr double barCategoryImageWidth = 60;
inline constexpr double barCategoryImageHeight = 60;
inline constexpr double barCategoryTextHeight = 20;
inline constexpr double diskBarOffset = 20;
inline constexpr double batteryBarOffset = 0;
inline constexpr double memoryBarOffset = 0;
inline constexpr double cpuBarOffset = 120;
}  // namespace graph_constants

// A view of width × height, in bottom-left coordinates.
class GraphGeometry {
 public:
  GraphGeometry(double width, double height) : width_(width), height_(height) {}

  GraphRect barChartRectangle(double offset) const;
  // One row below the bar.
  GraphRect barChartLegendRectangle(double offset) const;
  GraphRect categoryIcon(double offset) const;
  GraphRect categoryCaption(double offset) const;

  // The legend entry `index` of `count` under `bar`: its square, and the
  // left edge and width of its texts. The name's bottom line is square.y.
  struct LegendSlot {
    GraphRect square;
    double textX = 0;
    double textWidth = 0;
  };
  static LegendSlot legendSlot(const GraphRect& bar, int64_t index, int64_t count);

  // One segment of a stacked bar: `clip` narrows to the share of the bar
  // (rounded down) and is returned as the segment to paint; `clip` then
  // starts where the next segment begins. A share that is not a number
  // counts as 0.
  static GraphRect advanceClip(const GraphRect& bar, GraphRect& clip, double percent);

  // The same rectangle in top-left coordinates of this view.
  GraphRect flipped(const GraphRect& rect) const { return {rect.x, height_ - rect.y - rect.height, rect.width, rect.height}; }

 private:
  double width_;
  double height_;
};

}  // namespace pages::status
