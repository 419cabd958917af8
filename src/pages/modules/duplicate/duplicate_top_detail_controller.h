#pragma once
// DuplicateTopDetailController is the top half of "Duplicate Detail": a row
// of six kind buttons (All, Videos, Music, Images, Documents, Other) over
// its kind tab controller, which shows the kind chart (All) or the group
// list page of the kind chosen. The button of the kind shown carries the
// picture "BackBtn". A kind without groups is refused with an alert and
// nothing changes. The kind shown last is shown again when the page comes
// back on screen (after a scan, a clean) while it has groups; once it has
// none, the page shows the first kind that has some, or All.
//
// Made by the page factory, owned by the top half; it owns its tab
// controller and the two pages in it. Main thread only.
#include <array>
#include <string>

#include "pages/framework/right_top_view_controller.h"
#include "shell/transition_option.h"

class QPushButton;

namespace pages {

class DuplicateTabSwitchController;
class DuplicateTopAllKindController;
class DuplicateTopKindController;

class DuplicateTopDetailController : public RightTopViewController {
  Q_OBJECT

 public:
  explicit DuplicateTopDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  void allKindAction(QPushButton* sender);
  void videoKindAction(QPushButton* sender);
  void musicKindAction(QPushButton* sender);
  void imageKindAction(QPushButton* sender);
  void ducumentsKindAction(QPushButton* sender);
  void otherKindAction(QPushButton* sender);
  void btnViewChange(QPushButton* clickBtn, const std::string& to, const std::string& toKind,
                     shell::TransitionOption option);

  // In row order: All, Videos, Music, Images, Documents, Other.
  QPushButton* kindButton(size_t i) const { return buttons_[i]; }
  QPushButton* currentBtn() const { return currentBtn_; }
  DuplicateTabSwitchController* childSwitchController() const { return childSwitchController_; }
  DuplicateTopAllKindController* chartPage() const { return chartPage_; }
  DuplicateTopKindController* kindPage() const { return kindPage_; }

 private:
  void kindAction(size_t i, QPushButton* sender);
  // Moves off a kind left without groups, at once (the page is coming on
  // screen).
  void showKindWithGroups();
  // The button takes the highlight and the tab controller shows its page.
  void showKind(QPushButton* button, const std::string& to, const std::string& toKind,
                shell::TransitionOption option);

  std::array<QPushButton*, 6> buttons_{};
  QPushButton* currentBtn_ = nullptr;
  DuplicateTabSwitchController* childSwitchController_;
  DuplicateTopAllKindController* chartPage_;
  DuplicateTopKindController* kindPage_;
};

}  // namespace pages
