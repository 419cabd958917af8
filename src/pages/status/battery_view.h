#pragma once
// The popover's battery graph: the battery picture for the charge's level
// with the time left under it, a bar filled to the charge, and two legend
// entries (the charging state with the charge cycles, the current with the
// maximum capacity). It paints the last reading of its BatterySampler; the
// readings run off the main thread, so a slow battery never holds a paint.
//
// batteryIsOpen is shared by every battery graph: it turns false once a
// reading finds no battery, and from then on redraw() (the popover's timer)
// asks for nothing. A paint the platform asks for itself (the popover
// reopened) still asks for a reading, and shows a battery that has come.
// "No Battery Service Found" goes to the system log. Owned by the popover
// page; main thread only.
#include <optional>

#include "pages/status/battery_box.h"
#include "pages/status/battery_sampler.h"
#include "pages/status/graph_view.h"

namespace pages::status {

class BatteryView : public GraphView {
  Q_OBJECT

 public:
  // `reader` defaults to the machine's battery.
  explicit BatteryView(QWidget* parent = nullptr, BatterySampler::Reader reader = {});

  static bool batteryIsOpen;

  // Asks for a reading, whose arrival repaints; nothing once no battery was
  // found.
  void redraw() override;
  const std::optional<BatterySnapshot>& lastReading() const { return last_; }
  static GraphColors colorsForBattery(const QString& type);
  // Draws the last reading; nothing before one came or without a battery.
  void drawBatteryBarGraph(QPainter* painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void received(const BatterySnapshot& snapshot);

  BatterySampler sampler_;
  std::optional<BatterySnapshot> last_;
  bool repaintForReading_ = false;
};

}  // namespace pages::status
