#pragma once
// The one pair of clean-done pages every module shares ("cleanDoneView").
// The top page shows the cleaned module's picture and the bytes freed, read
// from the hand-over each time it is shown; the bottom page's Back button
// returns both halves to that module's Overview or Detail pages. Made by the
// page factory, owned by their halves; GUI thread only.
#include "shell/clean_done_hand_over.h"
#include "pages/framework/right_bottom_view_controller.h"
#include "pages/framework/right_top_view_controller.h"

class QLabel;
class QPushButton;

namespace pages {

class RightTopCleanDoneViewController : public RightTopViewController, public shell::CleanDoneHandOver {
  Q_OBJECT

 public:
  explicit RightTopCleanDoneViewController(QWidget* parent = nullptr);

  QLabel* imageViews() const { return imageViews_; }
  QLabel* cleanSizeTextField() const { return cleanSizeTextField_; }
  QLabel* captionLabel() const { return caption_; }

  void viewWillAppear() override;

 private:
  QLabel* imageViews_;
  QLabel* caption_;
  QLabel* cleanSizeTextField_;
};

class RightBottomCleanDoneViewController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit RightBottomCleanDoneViewController(QWidget* parent = nullptr);

  QPushButton* backBtn() const { return backBtn_; }

  void viewWillAppear() override;
  // Back: to the module of the hand-over, when the page sits in the split.
  void doneAction();

 private:
  QPushButton* backBtn_;
};

}  // namespace pages
