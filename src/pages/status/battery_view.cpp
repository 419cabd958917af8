#include "pages/status/battery_view.h"

#include <syslog.h>

#include <QPainter>

#include "model/language_bundle.h"
#include "pages/status/battery_graph_texts.h"
#include "shell/bundle_image.h"

namespace pages::status {

bool BatteryView::batteryIsOpen = true;

BatteryView::BatteryView(QWidget* parent, BatterySampler::Reader reader)
    : GraphView(parent), sampler_([this](const BatterySnapshot& snapshot) { received(snapshot); }, std::move(reader)) {
  setObjectName("batteryView");
}

GraphColors BatteryView::colorsForBattery(const QString& type) {
  if (type == "charged") return themeColors("battery_charged_stroke_color", "battery_charged_fill_color");
  return themeColors("battery_empty_stroke_color", "battery_empty_fill_color");
}

void BatteryView::redraw() {
  if (!batteryIsOpen) return;
  countRedraw();
  sampler_.request();
}

void BatteryView::received(const BatterySnapshot& snapshot) {
  if (!snapshot.found) {
    batteryIsOpen = false;
    ::syslog(LOG_NOTICE, "No Battery Service Found");
    if (!last_) return;
    last_.reset();  // a battery that went away leaves no stale graph
  } else {
    last_ = snapshot;
  }
  repaintForReading_ = true;
  update();
}

void BatteryView::drawBatteryBarGraph(QPainter* painter) {
  if (!last_) return;
  const BatteryGraphTexts texts =
      batteryGraphTexts(*last_, [](std::string_view english) { return model::LanguageBundle::localized(english); });
  drawCategoryInfo(painter, graph_constants::batteryBarOffset, shell::bundleImage(texts.picture),
                   QString::fromStdString(texts.caption));
  const GraphRect bar = barChartRectangle(graph_constants::batteryBarOffset);
  const GraphColors empty = colorsForBattery("empty");
  const GraphColors charged = colorsForBattery("charged");
  drawRoundedRect(bar, painter, graph_constants::barChartCornerRadius, empty.strokeColor, empty.fillColor);
  GraphRect clip = bar;
  drawClipRect(painter, bar, clip, texts.bar, charged);
  drawLegendInfo(painter, bar, 0, QString::fromStdString(texts.state), QString::fromStdString(texts.cycles), 2,
                 charged);
  drawLegendInfo(painter, bar, 1, QString::fromStdString(texts.current), QString::fromStdString(texts.maximum), 2,
                 empty);
}

void BatteryView::paintEvent(QPaintEvent*) {
  // The platform's own paints (the popover opened again) look for a battery
  // the timer has stopped asking about; the paints our readings ask for
  // must not start another reading, or a machine without one would loop.
  const bool forReading = std::exchange(repaintForReading_, false);
  if (!forReading && (!last_ || !batteryIsOpen)) sampler_.request();
  QPainter painter(this);
  drawBatteryBarGraph(&painter);
}

}  // namespace pages::status
