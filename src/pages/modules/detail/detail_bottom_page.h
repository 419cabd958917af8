#pragma once
// The bottom half of a list module's result pages ("<Module> Detail"): Back,
// Clean and Re-Scan, the line with the module's total ("<size> in Total")
// and the line with what is checked ("<size>/<n> Item Selected"). Clean asks
// for confirmation and hands the module's clean a CleanReceiver; at its end
// the page refreshes both lines and its top half, names in an alert what
// was not removed (those entries stay listed and checked) and, while its
// module is on screen, clears the marks and slides to the clean-done pages
// for what went. Back and Re-Scan return to the overview; Re-Scan starts
// the module's scan there.
//
// One class for the four modules, configured by a DetailConfig: the look
// while cleaning, LargeAndOld File's lines counting a file listed twice
// once, Clutter's install failure ended one main-queue step later,
// Uninstall dropping the applications a clean emptied.
//
// Made by the page factory for the whole run, owned by the bottom half.
// Main thread only.
#include <functional>
#include <memory>

#include "pages/framework/right_bottom_view_controller.h"
#include "pages/modules/detail/detail_config.h"

class QLabel;
class QPushButton;

namespace pages {

class DetailTopPage;

class DetailBottomPage : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit DetailBottomPage(const DetailConfig& config, QWidget* parent = nullptr);

  const DetailConfig& config() const { return config_; }

  void viewWillAppear() override;
  void backClick();
  void CleanClick();
  void reScanAction();
  void cleanDidEnd(const CleanEnd& end) override;
  void updateTopView();
  void updateSizeView();
  void updateSelectItemNumberAndSize();

  QPushButton* backBtn() const { return backBtn_; }
  QPushButton* cleanBtn() const { return cleanBtn_; }
  QPushButton* reScanBtn() const { return reScanBtn_; }
  QLabel* totalSize() const { return totalSize_; }
  QLabel* selectItemNumberAndSizeLabel() const { return selectItemNumberAndSizeLabel_; }

  // What Clean starts: the module's clean entry (tests script their own).
  std::function<void(std::shared_ptr<cleaning::CleanProtocol>)> cleanStarter;

 private:
  void finishClean(const CleanEnd& end);
  DetailTopPage* topPage() const;

  const DetailConfig& config_;
  QPushButton* backBtn_;
  QLabel* totalSize_;
  QPushButton* cleanBtn_;
  QLabel* selectItemNumberAndSizeLabel_;
  QPushButton* reScanBtn_;
};

}  // namespace pages
