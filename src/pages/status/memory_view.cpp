#include "pages/status/memory_view.h"

#include <QPainter>

#include "pages/status/memory_figures.h"
#include "settings/widgets/localized_text.h"
#include "shell/bundle_image.h"

namespace pages::status {

using settings::L;

MemoryView::MemoryView(QWidget* parent, UsageReader usage, double physicalMemory)
    : GraphView(parent),
      usage_(usage ? std::move(usage) : UsageReader(&metrics::System::memoryUsage)),
      physicalMemory_(physicalMemory >= 0 ? physicalMemory : metrics::System::physicalMemory()) {
  setObjectName("memoryView");
}

GraphColors MemoryView::colorsForMemory(const QString& type) {
  if (type == "Wired") return themeColors("memory_wired_stroke_color", "memory_wired_fill_color");
  if (type == "Active") return themeColors("memory_active_stroke_color", "memory_active_fill_color");
  if (type == "Inactive") return themeColors("memory_inactive_stroke_color", "memory_inactive_fill_color");
  if (type == "Compressed") return themeColors("memory_compressed_stroke_color", "memory_compressed_fill_color");
  return themeColors("memory_free_stroke_color", "memory_free_fill_color");
}

void MemoryView::drawMemoryBarGraph(QPainter* painter) {
  const auto usage = usage_();
  drawCategoryInfo(painter, graph_constants::memoryBarOffset, shell::bundleImage("Memory"),
                   QString::fromStdString(memoryCaption(physicalMemory_)));
  const GraphRect bar = barChartRectangle(graph_constants::memoryBarOffset);
  const GraphColors free = colorsForMemory("Free");
  drawRoundedRect(bar, painter, graph_constants::barChartCornerRadius, free.strokeColor, free.fillColor);
  GraphRect clip = bar;
  const auto kinds =
      memoryKinds(usage.wired, usage.active, usage.inactive, usage.compressed, usage.free, physicalMemory_);
  for (size_t index = 0; index < kinds.size(); ++index) {
    const auto& kind = kinds[index];
    const QString name = QString::fromUtf8(kind.name.data(), static_cast<qsizetype>(kind.name.size()));
    const GraphColors colors = colorsForMemory(name);
    drawClipRect(painter, bar, clip, kind.share, colors);
    drawLegendInfo(painter, bar, static_cast<int64_t>(index),
                   L(kind.name),
                   QString::fromStdString(memoryUnit(kind.size)), static_cast<int64_t>(kinds.size()), colors);
  }
}

void MemoryView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawMemoryBarGraph(&painter);
}

}  // namespace pages::status
