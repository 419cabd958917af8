#pragma once
// The top page of a list module's overview pair: the module's title,
// description and picture when idle; the scan ring and the percentage while
// the module scans. Passive: its bottom partner calls startScan() and
// endScan() and hands percent() to the scan, and the scan of all modules
// forwards increments to percent() while the module is on screen. Every
// appearance takes the look from the module's scanDict() entry.
//
// Duplicate and Similar add the folder button: the chooser starts at the
// module's scan folder, and a folder that resolves becomes the new one
// (canonical, as the root helper refuses links in a path) and sets the
// bottom button back to "Scan".
//
// Made by the page factory for the whole run, owned by the top half; main
// thread, except percent(), which may be called on any thread.
#include <string>

#include "pages/framework/right_top_view_controller.h"
#include "pages/overview/overview_looks.h"
#include "pages/overview/overview_members.h"

class QLabel;
class QToolButton;

namespace pages {

class ScanAnimationView;

class TopOverviewPage : public RightTopViewController {
  Q_OBJECT

 public:
  explicit TopOverviewPage(const OverviewMember& member, QWidget* parent = nullptr);

  const OverviewMember& member() const { return member_; }

  void viewWillAppear() override;
  void startScan();
  void endScan();
  // Adds a scan's increment to the running fraction.
  void percent(float increment);
  // The folder button's action (Duplicate and Similar only).
  void selectScanPathAction();

  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* descLabel() const { return descLabel_; }
  QLabel* imageViews() const { return imageViews_; }
  ScanAnimationView* animationView() const { return animationView_; }
  QLabel* percentLabel() const { return percentLabel_; }
  // nullptr for members without the folder choice.
  QToolButton* selectPathBtn() const { return selectPathBtn_; }

 private:
  void applyIncrement(float increment);
  void showRing();
  void folderChosen(const QString& chosen);
  void resetBottomButton() const;

  const OverviewMember& member_;
  QLabel* titleLabel_ = nullptr;
  QLabel* descLabel_ = nullptr;
  QLabel* imageViews_ = nullptr;
  ScanAnimationView* animationView_ = nullptr;
  QLabel* percentLabel_ = nullptr;
  QToolButton* selectPathBtn_ = nullptr;
  ScanPercent percent_;
};

}  // namespace pages
