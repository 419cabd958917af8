#include "pages/status/cpu_view.h"

#include <array>
#include <cstdio>
#include <utility>

#include <QPainter>

#include "settings/widgets/localized_text.h"
#include "shell/bundle_image.h"

namespace pages::status {

using settings::L;

CPUView::CPUView(QWidget* parent, UsageReader usage)
    : GraphView(parent),
      cpuThermalStatus_(metrics::System::CPUPowerLimit()),
      cores_("Cores: " + std::to_string(metrics::System::logicalCores()) + "[" +
             std::to_string(metrics::System::physicalCores()) + "]"),
      usage_(usage ? std::move(usage) : UsageReader([this] { return sampler_.usageCPU(); })) {
  setObjectName("cpuView");
}

GraphColors CPUView::colorsForCPU(const QString& type) {
  if (type == "System") return themeColors("cpu_system_stroke_color", "cpu_system_fill_color");
  if (type == "User") return themeColors("cpu_user_stroke_color", "cpu_user_fill_color");
  if (type == "Nice") return themeColors("cpu_nice_stroke_color", "cpu_nice_fill_color");
  return themeColors("cpu_idle_stroke_color", "cpu_idle_fill_color");
}

void CPUView::drawCPUBarGraph(QPainter* painter) {
  if (const auto sample = usage_(); sample.total > 0) shown_ = sample;
  const auto& usage = shown_;
  drawCategoryInfo(painter, graph_constants::memoryBarOffset, shell::bundleImage("CPU"),
                   L("%1 Cores").arg(cpuThermalStatus_.processorCount));
  const GraphRect bar = barChartRectangle(graph_constants::memoryBarOffset);
  const GraphColors free = colorsForCPU("Free");
  drawRoundedRect(bar, painter, graph_constants::barChartCornerRadius, free.strokeColor, free.fillColor);
  GraphRect clip = bar;
  const std::array<std::pair<const char*, double>, 4> shares{
      {{"System", usage.system}, {"User", usage.user}, {"Idle", usage.idle}, {"Nice", usage.nice}}};
  for (size_t index = 0; index < shares.size(); ++index) {
    const auto& [name, share] = shares[index];
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", share);
    const GraphColors colors = colorsForCPU(name);
    drawClipRect(painter, bar, clip, share / 100.0, colors);
    drawLegendInfo(painter, bar, static_cast<int64_t>(index),
                   L(name), QString::fromUtf8(text),
                   static_cast<int64_t>(shares.size()), colors);
  }
}

void CPUView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawCPUBarGraph(&painter);
}

}  // namespace pages::status
