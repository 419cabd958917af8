#pragma once
// The popover's round memory gauge: two translucent waves drifting at
// different speeds inside a circle with a 6-point rim, standing as high as
// the share of memory in use, green-grey below 30 % and red from 85 %.
//
// Qt has no layers, so the display set-up (a show, a resize while shown: a
// new timer and no paths until its first tick) is kept apart from
// paintEvent, which only paints the last paths. The 0.1 s timer runs only
// while the gauge is shown: a hide (the popover closed, its window
// minimised) stops it, and the next show sets it up again. There is never
// more than one. The installed memory is read once; a tick reads only the
// memory use. Owned by the popover page; main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QWidget>

#include "metrics/system_info.h"
#include "pages/status/timer_source.h"
#include "pages/status/wave_shape.h"

namespace pages::status {

class StatusDetailMemoryView : public QWidget {
  Q_OBJECT

 public:
  using UsageReader = std::function<metrics::System::MemoryUsage()>;

  // `usage` defaults to the machine's; `physicalMemory` below 0 reads it.
  explicit StatusDetailMemoryView(QWidget* parent = nullptr, TimerSource& timers = qtTimers(), UsageReader usage = {},
                                  double physicalMemory = -1);

  double waveVolatility = 5.0;
  double waveWidth = 100.0;
  double waveHeights = 30.0;
  QColor waveShapeColor = QColor(200, 200, 169, qRound(0.6 * 255));
  QColor waveShapeColorT = QColor(252, 157, 154, qRound(0.5 * 255));
  double waveSpeed = 5.0;
  double waveSpeedT = 3.0;
  double offset = 300.0;
  double offsetT = 0.0;

  // One animation step: sample, move both waves, new paths and colours.
  void getCurrentWave();

  bool hasTimer() const { return waveTime_ != nullptr; }
  int setUpCount() const { return setUps_; }
  size_t pathCount() const { return (path_.empty() ? 0 : 1) + (pathT_.empty() ? 0 : 1); }
  QColor currentColor() const { return color_; }
  QColor currentColorT() const { return colorT_; }
  const std::vector<WavePoint>& path() const { return path_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // New timer (the old one stops) and empty paths; the waves carry on.
  void setUpDisplay();
  double side() const { return std::min(width(), height()); }

  TimerSource& timers_;
  UsageReader usage_;
  double physicalMemory_;
  std::unique_ptr<RepeatingTimer> waveTime_;
  std::vector<WavePoint> path_;
  std::vector<WavePoint> pathT_;
  QColor color_ = waveShapeColor;
  QColor colorT_ = waveShapeColorT;
  int setUps_ = 0;
};

}  // namespace pages::status
