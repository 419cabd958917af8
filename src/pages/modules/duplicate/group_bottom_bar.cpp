#include "pages/modules/duplicate/group_bottom_bar.h"

#include <string>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/framework/catalogue_edits.h"
#include "pages/framework/dialogs.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "pages/modules/duplicate/group_list_page.h"
#include "pages/overview/bottom_overview_page.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages::duplicate {
namespace {

using settings::L;

// At most this many pruned groups are named in the failure alert.
constexpr size_t kNamedGroups = 10;

// The titles of the groups pruning will take off the list.
std::vector<std::string> groupsToPrune(int64_t moduleIndex, int64_t bound) {
  std::vector<std::string> titles;
  if (const auto* categories = model::AppModuleService::categories(moduleIndex))
    for (const auto& category : *categories)
      if (static_cast<int64_t>(category.files.size()) <= bound) titles.push_back(category.title);
  return titles;
}

}  // namespace

GroupBottomBar::GroupBottomBar(BarTraits traits, QWidget* parent)
    : RightBottomViewController(parent),
      traits_(std::move(traits)),
      backBtn_(new QPushButton(this)),
      totalSize_(new QLabel(this)),
      cleanBtn_(new QPushButton(this)),
      selectItemNumberAndSizeLabel_(new QLabel(this)),
      reScanBtn_(new QPushButton(this)) {
  auto* labels = new QVBoxLayout();
  labels->addWidget(totalSize_);
  labels->addWidget(selectItemNumberAndSizeLabel_);
  // The bar sits right below the lists it totals, at the top of its half.
  auto* layout = new QHBoxLayout(this);
  layout->setAlignment(Qt::AlignTop);
  layout->setContentsMargins(16, 12, 16, 8);
  layout->addWidget(backBtn_);
  layout->addSpacing(16);
  layout->addLayout(labels, 1);
  layout->addWidget(reScanBtn_);
  layout->addWidget(cleanBtn_);
  cleanBtn_->setMinimumWidth(120);
  reScanBtn_->setMinimumWidth(100);
  connect(backBtn_, &QPushButton::clicked, this, [this] { backClick(); });
  connect(cleanBtn_, &QPushButton::clicked, this, [this] { CleanClick(); });
  connect(reScanBtn_, &QPushButton::clicked, this, [this] { reScanAction(); });
}

void GroupBottomBar::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  settings::UIUtil::setBtnAttribute(reScanBtn_, L("Re-Scan"), settings::UIInfo::nsMyUI("rescan_button_font"));
  settings::UIUtil::setBtnAttribute(cleanBtn_, L("Clean"), settings::UIInfo::nsMyUI("detail_scan_button_font"));
  backBtn_->setText(L("Back"));
  updateSizeView();
  updateSelectItemNumberAndSize();
}

void GroupBottomBar::backClick() {
  if (auto* half = rightBottomTabSwitchController())
    half->transitionDetailOrOverview(traits_.converName, shell::TransitionOption::slideRight);
  settings::UsageReporter::report(settings::UsageEvent::backButton,
                                  settings::UsageEvent::getBackButtonName(traits_.moduleIndex));
}

void GroupBottomBar::CleanClick() {
  if (cleaning_) return;
  if (cleanModule(traits_.moduleIndex)) {
    cleaning_ = true;
    cleanBtn_->setEnabled(false);
    reScanBtn_->setEnabled(false);
    cleanBtn_->setText(L("Cleanning"));
    traits_.clean(cleanReceiver());
  }
  settings::UsageReporter::report(settings::UsageEvent::cleanButton,
                                  settings::UsageEvent::getCleanButtonName(traits_.moduleIndex));
}

void GroupBottomBar::reScanAction() {
  auto* half = rightBottomTabSwitchController();
  if (half != nullptr) {
    half->transitionDetailOrOverview(traits_.converName, shell::TransitionOption::slideRight);
    if (auto index = model::PageTable::childIndex(traits_.converName))
      if (auto* overview = dynamic_cast<BottomOverviewPage*>(half->childViewController(*index))) overview->scan();
  }
  settings::UsageReporter::report(settings::UsageEvent::rescanButton,
                                  settings::UsageEvent::getReScanButtonName(traits_.moduleIndex));
}

void GroupBottomBar::cleanDidEnd(const CleanEnd& end) {
  const int64_t module = traits_.moduleIndex;
  cleaning_ = false;
  cleanDone(reScanBtn_, cleanBtn_, totalSize_);
  // The clean takes removed copies out of their groups and leaves the groups'
  // boxes as they were; they must show what is left.
  recomputeCategoryStates(module);
  const std::vector<std::string> pruned = groupsToPrune(module, traits_.pruneBound);
  updateDeleteAfterCategory(module, traits_.pruneBound);
  const bool failed = !end.alertTitle.empty();
  if (failed) {
    QString message = QString::fromStdString(end.alertMessage);
    if (!pruned.empty()) {
      message += "\n\n" + L("Groups left with one copy are no longer listed:");
      for (size_t i = 0; i < pruned.size() && i < kNamedGroups; ++i) message += "\n" + QString::fromStdString(pruned[i]);
      if (pruned.size() > kNamedGroups) message += "\n…";
    }
    Dialogs::current().runModal(this, DialogText{QString::fromStdString(end.alertTitle), message, {L("OK")},
                                                 QStringLiteral("AppIcon")});
  }
  updateSizeView();
  updateSelectItemNumberAndSize();
  updateTopView();
  if (!end.showCleanDone || !determineCurrentView(module)) return;
  GroupListPage* top = topPage();
  // Copies that stayed keep their marks: the selection is cleared only after
  // a clean that removed everything it was given.
  if (traits_.clearSelectionOnCleanDone && !failed && top != nullptr) top->cannelSelectAllDetail();
  auto* half = rightBottomTabSwitchController();
  auto* split = half ? qobject_cast<shell::RightSplitController*>(half->parentViewController()) : nullptr;
  if (split != nullptr) split->cleanDoneViewTransition(true, module, end.size, end.number);
  if (traits_.clearSelectionOnCleanDone) updateTopView();
}

void GroupBottomBar::updateTopView() {
  if (GroupListPage* top = topPage()) {
    top->reloadCateData();
    top->reloadData();
  }
}

void GroupBottomBar::updateSizeView() { RightBottomViewController::updateSizeView(traits_.moduleIndex, totalSize_); }

void GroupBottomBar::updateSelectItemNumberAndSize() {
  RightBottomViewController::updateSelectItemNumberAndSize(traits_.moduleIndex, selectItemNumberAndSizeLabel_);
  // A clean of nothing would only report "Clean Done" for nothing.
  cleanBtn_->setEnabled(!cleaning_ && hasCheckedCopy(model::AppModuleService::categories(traits_.moduleIndex)));
}

}  // namespace pages::duplicate
