#include "pages/framework/scan_animation_view.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "model/app_module_service.h"
#include "settings/widgets/ui_util.h"

namespace pages {

ScanAnimationView::ScanAnimationView(QWidget* parent) : QWidget(parent) {
  clock_.start();
  timer_.setInterval(33);
  connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize ScanAnimationView::sizeHint() const {
  const int side = 2 * radius + lineWidth;
  return {side, side};
}

QSize ScanAnimationView::minimumSizeHint() const {
  // Small, but still a ring.
  const int side = radius / 2 + lineWidth;
  return {side, side};
}

int ScanAnimationView::fittedRadius(QSize size, int radius, int lineWidth) {
  // The stroke is centred on the circle: half of it lies outside, and the
  // antialiased edge takes one more pixel.
  const int room = (std::min(size.width(), size.height()) - lineWidth) / 2 - 1;
  return std::max(0, std::min(radius, room));
}

QColor ScanAnimationView::strokeColor() const {
  if (model::AppModuleService::fileName() == "Ostrana") return settings::UIUtil::themeColor("module_header_font");
  return loadColor;
}

void ScanAnimationView::loading() {
  rings_.push_back(clock_.elapsed());
  updateTimer();
  update();
}

void ScanAnimationView::reset() {
  rings_.clear();
  updateTimer();
  update();
}

void ScanAnimationView::setDurations(std::chrono::milliseconds stroke, std::chrono::milliseconds turn) {
  stroke_ = stroke;
  turn_ = turn;
  updateTimer();
}

void ScanAnimationView::updateTimer() {
  const bool moving = !rings_.empty() && isVisible() && (stroke_.count() > 0 || turn_.count() > 0);
  if (moving && !timer_.isActive()) timer_.start();
  if (!moving) timer_.stop();
}

void ScanAnimationView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateTimer();
}

void ScanAnimationView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateTimer();
}

void ScanAnimationView::paintEvent(QPaintEvent*) {
  if (rings_.empty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(strokeColor(), lineWidth, Qt::SolidLine, Qt::FlatCap));
  const QPointF centre = QRectF(rect()).center();
  const double drawn = fittedRadius(size(), radius, lineWidth);
  const QRectF circle(centre.x() - drawn, centre.y() - drawn, 2.0 * drawn, 2.0 * drawn);
  const qint64 now = clock_.elapsed();
  for (qint64 start : rings_) {
    const qint64 age = now - start;
    double fraction = 1.0;  // how much of the circle is drawn
    if (stroke_.count() > 0) {
      const double phase = std::fmod(static_cast<double>(age) / static_cast<double>(stroke_.count()), 2.0);
      fraction = phase <= 1.0 ? phase : 2.0 - phase;
    }
    double turned = 0;  // degrees, clockwise
    if (turn_.count() > 0) turned = 360.0 * std::fmod(static_cast<double>(age) / static_cast<double>(turn_.count()), 1.0);
    // Qt counts angles counter-clockwise in 1/16 degree; the ring runs clockwise from 3 o'clock.
    painter.drawArc(circle, static_cast<int>(-turned * 16), static_cast<int>(-fraction * 360 * 16));
  }
}

}  // namespace pages
