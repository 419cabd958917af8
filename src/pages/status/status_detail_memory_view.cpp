#include "pages/status/status_detail_memory_view.h"

#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace pages::status {
namespace {

constexpr double kRim = 6.0;
const QColor kLowColor(131, 175, 155, 155);
const QColor kHighColor(254, 67, 101, 255);
const QColor kRimColor(249, 205, 173, qRound(0.9 * 255));

}  // namespace

StatusDetailMemoryView::StatusDetailMemoryView(QWidget* parent, TimerSource& timers, UsageReader usage,
                                               double physicalMemory)
    : QWidget(parent),
      timers_(timers),
      usage_(usage ? std::move(usage) : UsageReader(&metrics::System::memoryUsage)),
      physicalMemory_(physicalMemory >= 0 ? physicalMemory : metrics::System::physicalMemory()) {
  setObjectName("rippleView");
}

void StatusDetailMemoryView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window system may repeat a show for a gauge already set up; a
  // restore from a minimise comes the same way and finds no timer.
  if (!event->spontaneous() || !waveTime_) setUpDisplay();
}

void StatusDetailMemoryView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  waveTime_.reset();
}

void StatusDetailMemoryView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only while running: a minimised window's gauge still counts as visible.
  if (waveTime_) setUpDisplay();
}

void StatusDetailMemoryView::setUpDisplay() {
  waveWidth = width() * 2.0;
  waveTime_.reset();
  path_.clear();
  pathT_.clear();
  waveTime_ = timers_.start(std::chrono::milliseconds(100), [this] { getCurrentWave(); });
  ++setUps_;
}

void StatusDetailMemoryView::getCurrentWave() {
  const auto usage = usage_();
  if (auto level = waveLevel(usage.active, usage.compressed, usage.inactive, physicalMemory_)) waveHeights = *level;
  offset += waveSpeed;
  offsetT += waveSpeedT;
  path_ = wavePath(offset, waveWidth, waveWidth, waveHeights, waveVolatility);
  pathT_ = wavePath(offsetT, waveWidth, side(), waveHeights, waveVolatility);
  switch (waveBand(waveHeights)) {
    case WaveBand::Low: color_ = colorT_ = kLowColor; break;
    case WaveBand::Normal:
      color_ = waveShapeColor;
      colorT_ = waveShapeColorT;
      break;
    case WaveBand::High: color_ = colorT_ = kHighColor; break;
  }
  update();
}

void StatusDetailMemoryView::paintEvent(QPaintEvent*) {
  const double s = side();
  if (s <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, s, s));
  painter.setClipPath(circle);
  auto fill = [&](const std::vector<WavePoint>& points, const QColor& color) {
    if (points.empty()) return;
    QPainterPath path;
    // The waves are worked out with y growing upward from the bottom edge.
    path.moveTo(points.front().first, s - points.front().second);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].first, s - points[i].second);
    path.closeSubpath();
    painter.fillPath(path, color);
  };
  fill(path_, color_);
  fill(pathT_, colorT_);
  painter.setClipping(false);
  painter.setPen(QPen(kRimColor, kRim));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(kRim / 2, kRim / 2, s - kRim, s - kRim));
}

}  // namespace pages::status
