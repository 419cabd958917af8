#pragma once
// GroupBottomBar is the one design of the Duplicate and Similar bottom
// bars: Back, Clean and Re-Scan, the module's total and the checked copies'
// count and size. Clean asks for confirmation, hands the module's clean a
// pages::CleanReceiver and, at its end, prunes the groups left with one
// copy, refreshes both halves and, while the module is on screen, shows the
// clean-done pages for what was removed. A clean that failed for some copies
// ends with an alert giving their count and paths (or the helper's message)
// and the groups pruning took off the list; the copies that stayed keep
// their marks. Clean is offered only while a copy is checked and no clean
// runs. The two bars differ only by their BarTraits and by the top page
// they refresh.
//
// Made by the page factory, owned by the bottom half; lives with the window.
// GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "pages/framework/right_bottom_view_controller.h"

class QLabel;
class QPushButton;

namespace pages::duplicate {

class GroupListPage;

struct BarTraits {
  int64_t moduleIndex;
  std::string_view converName;  // the module's overview pair
  // Groups with at most this many copies go after a clean.
  int64_t pruneBound;
  // Similar: every group is cleared before the clean-done pages show.
  bool clearSelectionOnCleanDone;
  std::function<void(std::shared_ptr<cleaning::CleanProtocol>)> clean;
};

class GroupBottomBar : public RightBottomViewController {
  Q_OBJECT

 public:
  GroupBottomBar(BarTraits traits, QWidget* parent = nullptr);

  void viewWillAppear() override;
  void backClick();
  void CleanClick();
  void reScanAction();
  void updateTopView();
  void updateSizeView();
  void updateSelectItemNumberAndSize();

  QPushButton* backBtn() const { return backBtn_; }
  QPushButton* cleanBtn() const { return cleanBtn_; }
  QPushButton* reScanBtn() const { return reScanBtn_; }
  QLabel* totalSize() const { return totalSize_; }
  QLabel* selectItemNumberAndSizeLabel() const { return selectItemNumberAndSizeLabel_; }
  const BarTraits& traits() const { return traits_; }

 protected:
  // The result page this bar refreshes; nullptr when it cannot be found.
  virtual GroupListPage* topPage() const = 0;
  void cleanDidEnd(const CleanEnd& end) override;

 private:
  BarTraits traits_;
  QPushButton* backBtn_;
  QLabel* totalSize_;
  QPushButton* cleanBtn_;
  QLabel* selectItemNumberAndSizeLabel_;
  QPushButton* reScanBtn_;
  bool cleaning_ = false;
};

}  // namespace pages::duplicate
