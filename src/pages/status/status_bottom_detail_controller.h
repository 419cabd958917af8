#pragma once
// StatusBottomDetailController is the bottom half of "System Status Detail":
// the overall bar of the scan of all modules (0...1000), the item being
// read, Back (to the System Status overview; the run goes on) and Re-Scan.
//
// The bar is the running sum of every module's increments over the number of
// modules the run started, held to 0...1, and full at the end. Every
// increment also goes to its module's top overview page, selected or not,
// so a module opened mid-run shows its own share. Progress texts arrive once
// per file: each is only stored, and the line shows the latest every 30 ms.
// Re-Scan first makes the running-browser check (the Privacy scan would read
// live stores), then clears the bar, the line and the sum and asks the top
// half for a new run.
//
// Made by the page factory for the run, owned by the bottom half; main
// thread only.
#include <cstdint>
#include <string>

#include <QTimer>

#include "pages/framework/right_bottom_view_controller.h"
#include "pages/overview/overview_looks.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pages::status {

class StatusTopDetailController;

class StatusBottomDetailController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit StatusBottomDetailController(QWidget* parent = nullptr);

  static constexpr int kBarMaximum = 1000;

  QPushButton* backBtn = nullptr;
  QProgressBar* progressView = nullptr;
  QLabel* descptionLabel = nullptr;
  QLabel* titleLabel = nullptr;
  QPushButton* scanBtn = nullptr;
  float totalPercent = 0;

  void viewWillAppear() override;
  void backClick();
  void rescanAction();
  void progress(const std::string& text, int64_t size);
  void showPercent(float percent, int64_t moduleIndex);
  // The last module has ended: Re-Scan, a full bar and "Scan Done", after
  // what the main queue holds now.
  void scanDone();
  // A run of `modules` modules has started: the bar's divisor.
  void scanAllStarted(int64_t modules) { startedModules_ = modules; }

  // The top half of this page, nullptr when it cannot be found.
  StatusTopDetailController* topHalf() const;

 private:
  void showLatestText();
  void finishScan();

  int64_t startedModules_ = 0;
  LatestText latestText_;
  QTimer textTimer_;
};

}  // namespace pages::status
