#pragma once
// StatusBottomOverviewController is the bottom half of "System Status
// Overview", the first page the application shows: the machine's model in
// two lines and one button. Before the first scan of all modules of the run
// the button reads "Scan": unless a browser runs (one warning, nothing
// starts), it slides both halves to "System Status Detail", whose top half
// then starts the run. Once a run has started it reads "Review" and only
// opens those pages again. Either press reports its usage event, also when
// the browser check refused it.
//
// Made by the page factory for the run, owned by the bottom half; main
// thread only.
#include "pages/framework/right_bottom_view_controller.h"

class QLabel;
class QPushButton;

namespace pages::status {

class StatusBottomOverviewController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit StatusBottomOverviewController(QWidget* parent = nullptr);

  QLabel* macInfo = nullptr;
  QLabel* macDesc = nullptr;
  QPushButton* scanBtn = nullptr;

  void viewWillAppear() override;
  // The button's action.
  void scan();
  // True when no browser runs; otherwise the warning was shown.
  bool closeBowser();

 private:
  void openScanAll();
};

}  // namespace pages::status
