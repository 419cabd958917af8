#pragma once
// The Extensions bar ("Extensions Detail", bottom half): Back and Re-Scan.
// Both slide both halves back to "Extensions Overview"; Re-Scan then starts
// the module's scan through the overview's scan(). Made by the page
// factory; lives with the window. Main thread only.
#include "pages/framework/right_bottom_view_controller.h"

class QPushButton;

namespace pages {

class ExtensionsBottomDetailController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit ExtensionsBottomDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  QPushButton* backBtn() const { return backBtn_; }
  QPushButton* rescanBtn() const { return rescanBtn_; }

  void backClick();
  void reScanAction();

 private:
  QPushButton* backBtn_ = nullptr;
  QPushButton* rescanBtn_ = nullptr;
};

}  // namespace pages
