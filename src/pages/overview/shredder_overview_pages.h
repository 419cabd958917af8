#pragma once
// The Shredder's overview pair. The Shredder has no scan: the top page only
// introduces the module, and the bottom page's "Select Files" slides both
// halves to "Shredder Detail", where files are picked. No scan state, ring,
// percentage or Review look. Made by the page factory for the whole run;
// main thread.
#include "pages/framework/right_bottom_view_controller.h"
#include "pages/framework/right_top_view_controller.h"

class QLabel;
class QPushButton;

namespace pages {

class ShredderTopOverviewController : public RightTopViewController {
  Q_OBJECT

 public:
  explicit ShredderTopOverviewController(QWidget* parent = nullptr);
  void viewWillAppear() override;

  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* descLabel() const { return descLabel_; }
  QLabel* imageViews() const { return imageViews_; }

 private:
  QLabel* titleLabel_ = nullptr;
  QLabel* descLabel_ = nullptr;
  QLabel* imageViews_ = nullptr;
};

class ShredderBottomOverViewController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit ShredderBottomOverViewController(QWidget* parent = nullptr);
  // Titles the button in the language now chosen.
  void viewWillAppear() override;
  // The button's action.
  void scanAction();

  QPushButton* scanBtn() const { return scanBtn_; }

 private:
  QPushButton* scanBtn_ = nullptr;
};

}  // namespace pages
