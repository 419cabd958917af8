#pragma once
// The top half of "System Status Overview", the first page the application
// shows: processor, memory and disk ring charts, each with a legend table
// in the same order and colours, and the battery box (charge bar, level
// picture, charging state, time left and capacities).
//
// Every appearance builds the charts afresh (with their build-up), fills
// the legends, asks for a battery reading and starts a new set of refresh
// timers (charts every 3 s, battery every 5 s), stopping any set still
// running; a disappearance stops them, and a minimised window pauses them
// until it comes back. Each sampler is read once per build
// or tick, and that one list feeds both the chart and its legend. The
// battery is read off the main thread (BatterySampler); the box stays
// hidden until the first reading arrives.
//
// Made by the page factory; lives in the right top half for the run; main
// thread only.
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/framework/right_top_view_controller.h"
#include "pages/status/battery_box.h"
#include "pages/status/battery_sampler.h"
#include "pages/status/chart_rows.h"
#include "pages/status/pie_chart_view.h"
#include "pages/status/refresh_timers.h"

class QLabel;
class QProgressBar;
class QTableView;

namespace pages::status {

class SystemStatusTableView;

class StatusTopOverviewContoller : public RightTopViewController {
  Q_OBJECT

 public:
  struct Options {
    TimerSource* timers = nullptr;  // Qt timers when null
    std::chrono::milliseconds buildUp{2000};
    BatterySampler::Reader battery;  // the machine's battery when empty
  };
  StatusTopOverviewContoller();
  explicit StatusTopOverviewContoller(Options options, QWidget* parent = nullptr);
  ~StatusTopOverviewContoller() override;

  PieChartView* CPUView = nullptr;
  PieChartView* MemoryView = nullptr;
  PieChartView* DiskView = nullptr;
  QTableView* cpuTableView = nullptr;
  QTableView* diskTableView = nullptr;
  QTableView* memoryTableView = nullptr;
  QLabel* cpuImageView = nullptr;
  QLabel* diskImageView = nullptr;
  QLabel* memoryImageView = nullptr;
  QWidget* batteryBox = nullptr;
  QLabel* batteryImage = nullptr;
  QLabel* batteryInfo = nullptr;
  QProgressBar* batteryPercent = nullptr;  // 0...1000 for 0...1
  QLabel* chargImage = nullptr;
  QLabel* chargDesc = nullptr;
  SystemStatusTableView* cpuDD = nullptr;
  SystemStatusTableView* memoryDD = nullptr;
  SystemStatusTableView* diskDD = nullptr;
  bool hasBattery = true;

  void viewWillAppear() override;
  void viewDidDisappear() override;

  void firstShowView();
  // A refresh timer's tick: "cpu", "memory", "disk" or "battery".
  void startTimer(const std::string& tag);

  // The rows of a chart type ("CPU", "Memory", "Disk"), read once, in
  // chart and legend order; none for another type.
  static std::vector<ChartRow> chartRows(const std::string& type);
  // The slices of those rows: empty when they sum to 0.
  static std::vector<PieChartView::Slice> getPieChartData(const std::vector<ChartRow>& rows);
  // The centre text of the build at an appearance; ticks use Helvetica 16.
  static settings::StyledText firstCenterText(const std::string& edition, const QString& text);
  // The edition's chart settings.
  static PieSettings chartSettings(const std::string& edition, const QColor& holdColor, const QColor& background);

  size_t liveTimerCount() const { return timers_.liveCount(); }
  const std::optional<BatterySnapshot>& lastBattery() const { return lastBattery_; }
  bool batteryReadingInFlight() const { return battery_->inFlight(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Kind {
    const char* type;
    const char* tag;
    const char* cellName;
    PieChartView* chart;
    QTableView* table;
    SystemStatusTableView** dd;
  };
  std::array<Kind, 3> kinds();

  void setChartView(PieChartView* view, const std::vector<ChartRow>& rows, const std::string& type,
                    const QColor& holdColor);
  void refreshChart(const Kind& kind);
  void reloadData(QTableView* view, SystemStatusTableView*& viewDD, const std::string& cellName,
                  const std::vector<ChartRow>& rows);
  void setBattery();
  void showBattery(const BatterySnapshot& snapshot);

  Options options_;
  RefreshTimers timers_;
  std::unique_ptr<BatterySampler> battery_;
  std::optional<BatterySnapshot> lastBattery_;
};

}  // namespace pages::status
