#pragma once
// The page in the status item's popover: the product name, the round memory
// gauge, the processor, memory, disk and battery bar graphs and a button
// that brings the main window forward. While the popover is open four
// timers ask the graphs to repaint ("cpu" and "memory" every 2 s, "disk"
// and "battery" every 5 s); closing it stops them and a minimise pauses
// them. The gauge runs its own timer while it is shown.
//
// Made once by the application delegate (through the page factory) and
// owned by the popover for the run; main thread only.
#include <string>

#include "pages/status/battery_view.h"
#include "pages/status/cpu_view.h"
#include "pages/status/disk_view.h"
#include "pages/status/refresh_timers.h"
#include "shell/view_controller.h"

class QLabel;
class QPushButton;

namespace pages::status {

class GraphView;
class MemoryView;
class StatusDetailMemoryView;

class StatusViewController : public shell::ViewController {
  Q_OBJECT

 public:
  explicit StatusViewController(TimerSource& timers = qtTimers(), QWidget* parent = nullptr);

  DiskView* dbView = nullptr;
  MemoryView* memoryView = nullptr;
  CPUView* cpuView = nullptr;
  BatteryView* batteryView = nullptr;
  QLabel* memoryLable = nullptr;
  StatusDetailMemoryView* rippleView = nullptr;
  QPushButton* openButton = nullptr;

  void viewDidLoad() override;
  void viewDidAppear() override;
  void viewDidDisappear() override;
  // A refresh timer's tick.
  void startTimer(const std::string& tag);
  void showMainWindow();

  size_t liveTimerCount() const { return timers_.liveCount(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The product name and the button's title, in the language now chosen.
  void retranslate();

  RefreshTimers timers_;
};

}  // namespace pages::status
