/*
 * Runs the row of kind buttons above the chart and the group list. A press goes through kindAction
 * to btnViewChange, which refuses a kind without groups, then to showKind, which moves the
 * highlight and has the tab controller switch the child. Coming on screen takes a shorter path:
 * the catalogue is counted and showKind is called directly if the shown kind has run empty. The
 * highlight is kept here, while the child name and kind word are statics of the tab controller.
 */
#include "pages/modules/duplicate/duplicate_top_detail_controller.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "duplicates/duplicate_service.h"
#include "model/app_module_service.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/duplicate_top_all_kind_controller.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "settings/widgets/localized_text.h"
#include "shell/bundle_image.h"

namespace pages {
namespace {

using settings::L;

}  // namespace

DuplicateTopDetailController::DuplicateTopDetailController(QWidget* parent)
    : RightTopViewController(parent),
      childSwitchController_(new DuplicateTabSwitchController(this)),
      chartPage_(new DuplicateTopAllKindController()),
      kindPage_(new DuplicateTopKindController()) {
  setObjectName("Duplicate Detail");
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  row->addStretch(1);
  // Position i here is also the index into kindButtons(), so both must keep the same order.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto* button = new QPushButton(this);
    button->setFlat(true);
    button->setMinimumWidth(96);
    button->setIconSize(QSize(14, 14));
    connect(button, &QPushButton::clicked, this, [this, i, button] { kindAction(i, button); });
    buttons_[i] = button;
    row->addWidget(button);
  }
  row->addStretch(1);
  addChildViewController(childSwitchController_);
  // The chart goes in first and the list second, to match indices 0 and 1 in chilrenDict().
  childSwitchController_->addPage(chartPage_);
  childSwitchController_->addPage(kindPage_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->addLayout(row);
  layout->addWidget(childSwitchController_, 1);
}

void DuplicateTopDetailController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  // True at the first appearance only; later ones keep the button chosen last.
  if (currentBtn_ == nullptr) {
    currentBtn_ = buttons_[0];
    currentBtn_->setIcon(shell::bundleIcon("BackBtn"));
  }
  // Titles are looked up at each appearance, so they follow a change of language.
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setText(L(duplicate::kindButtons()[i].title));
  showKindWithGroups();
}

void DuplicateTopDetailController::showKindWithGroups() {
  // The highlighted button's position in the row; viewWillAppear has made sure there is one.
  const auto shown = static_cast<size_t>(std::find(buttons_.begin(), buttons_.end(), currentBtn_) - buttons_.begin());
  const size_t chosen = duplicate::kindButtonToShow(
      shown, duplicate::kindSlices(model::AppModuleService::categories(duplicates::DuplicateService::moduleIndex)));
  // Also keeps showKind from being called with the button that is already highlighted.
  if (chosen == shown) return;
  const auto& button = duplicate::kindButtons()[chosen];
  showKind(buttons_[chosen], std::string(button.pageName), std::string(button.kindWord),
           shell::TransitionOption::none);
}

void DuplicateTopDetailController::showKind(QPushButton* button, const std::string& to, const std::string& toKind,
                                            shell::TransitionOption option) {
  // The new icon is set before the old one is cleared, so `button` must differ from currentBtn_,
  // or it would lose its icon. Both callers check this.
  button->setIcon(shell::bundleIcon("BackBtn"));
  if (currentBtn_ != nullptr) currentBtn_->setIcon(QIcon());
  currentBtn_ = button;
  // The static still names the child on screen; the call replaces it with `to`.
  childSwitchController_->rootTransitionChildren(DuplicateTabSwitchController::currentToName, to, toKind, option);
}

void DuplicateTopDetailController::kindAction(size_t i, QPushButton* sender) {
  const auto& button = duplicate::kindButtons()[i];
  btnViewChange(sender, std::string(button.pageName), std::string(button.kindWord), button.option);
}

void DuplicateTopDetailController::allKindAction(QPushButton* sender) { kindAction(0, sender); }
void DuplicateTopDetailController::videoKindAction(QPushButton* sender) { kindAction(1, sender); }
void DuplicateTopDetailController::musicKindAction(QPushButton* sender) { kindAction(2, sender); }
void DuplicateTopDetailController::imageKindAction(QPushButton* sender) { kindAction(3, sender); }
void DuplicateTopDetailController::ducumentsKindAction(QPushButton* sender) { kindAction(4, sender); }
void DuplicateTopDetailController::otherKindAction(QPushButton* sender) { kindAction(5, sender); }

void DuplicateTopDetailController::btnViewChange(QPushButton* clickBtn, const std::string& to,
                                                 const std::string& toKind, shell::TransitionOption option) {
  if (toKind != duplicate::kAllPage) {
    // Counted over the catalogue: the same answer as asking filterFile
    // whether only the placeholder comes back, without copying the groups.
    const auto counts =
        duplicate::kindSlices(model::AppModuleService::categories(duplicates::DuplicateService::moduleIndex));
    // The kind's enum value serves as the index into the slices, so the enum must keep kindSlices'
    // order: video, music, image, documents, other.
    if (counts[static_cast<size_t>(duplicate::kindOfWord(toKind))].value == 0) {
      showPopup(L("Error"), L(duplicates::DuplicateService::emptyCateDesc));
      return;
    }
  }
  // Comes after the count, so pressing the highlighted button still brings the alert if its kind
  // has lost its groups.
  if (clickBtn == currentBtn_) return;
  showKind(clickBtn, to, toKind, option);
}

}  // namespace pages
