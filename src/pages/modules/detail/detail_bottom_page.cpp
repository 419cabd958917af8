#include "pages/modules/detail/detail_bottom_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/distinct_totals.h"
#include "model/page_table.h"
#include "pages/framework/catalogue_edits.h"
#include "pages/framework/dialogs.h"
#include "pages/modules/detail/detail_top_page.h"
#include "pages/overview/bottom_overview_page.h"
#include "platform/core/dispatch.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using settings::L;

}  // namespace

DetailBottomPage::DetailBottomPage(const DetailConfig& config, QWidget* parent)
    : RightBottomViewController(parent),
      config_(config),
      backBtn_(new QPushButton(this)),
      totalSize_(new QLabel(this)),
      cleanBtn_(new QPushButton(this)),
      selectItemNumberAndSizeLabel_(new QLabel(this)),
      reScanBtn_(new QPushButton(this)) {
  cleanStarter = config_.cleanEntry;
  setObjectName(QString::fromStdString(model::PageTable::detailPageName(config_.key)));
  backBtn_->setObjectName("backBtn");
  cleanBtn_->setObjectName("cleanBtn");
  reScanBtn_->setObjectName("reScanBtn");
  totalSize_->setObjectName("totalSize");
  selectItemNumberAndSizeLabel_->setObjectName("selectItemNumberAndSizeLabel");
  for (QLabel* label : {totalSize_, selectItemNumberAndSizeLabel_}) label->setTextFormat(Qt::PlainText);
  cleanBtn_->setMinimumSize(140, 40);
  reScanBtn_->setMinimumSize(110, 40);

  auto* lines = new QVBoxLayout;
  lines->addWidget(totalSize_);
  lines->addWidget(selectItemNumberAndSizeLabel_);
  // One bar right under the lists; the half's remaining height stays empty.
  auto* bar = new QHBoxLayout;
  bar->addWidget(backBtn_, 0, Qt::AlignVCenter);
  bar->addSpacing(16);
  bar->addLayout(lines, 1);
  bar->addWidget(reScanBtn_, 0, Qt::AlignVCenter);
  bar->addSpacing(12);
  bar->addWidget(cleanBtn_, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->addLayout(bar);
  layout->addStretch(1);

  connect(backBtn_, &QPushButton::clicked, this, [this] { backClick(); });
  connect(cleanBtn_, &QPushButton::clicked, this, [this] { CleanClick(); });
  connect(reScanBtn_, &QPushButton::clicked, this, [this] { reScanAction(); });
}

void DetailBottomPage::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  settings::UIUtil::setBtnAttribute(reScanBtn_, L("Re-Scan"), settings::UIInfo::nsMyUI("rescan_button_font"));
  // A running clean keeps its button title.
  if (cleanBtn_->isEnabled())
    settings::UIUtil::setBtnAttribute(cleanBtn_, L("Clean"), settings::UIInfo::nsMyUI("detail_scan_button_font"));
  backBtn_->setText(L("Back"));
  updateSizeView();
  updateSelectItemNumberAndSize();
}

void DetailBottomPage::updateSizeView() {
  if (config_.sameFile) {
    showTotalSize(model::distinctModuleSize(config_.moduleIndex), totalSize_);
    return;
  }
  RightBottomViewController::updateSizeView(config_.moduleIndex, totalSize_);
}

void DetailBottomPage::updateSelectItemNumberAndSize() {
  if (config_.sameFile) {
    const model::SizeAndNumber selected = model::distinctCheckedSizeAndNumber(config_.moduleIndex);
    showSelectItemNumberAndSize(selected.size, selected.number, selectItemNumberAndSizeLabel_);
    return;
  }
  RightBottomViewController::updateSelectItemNumberAndSize(config_.moduleIndex, selectItemNumberAndSizeLabel_);
}

void DetailBottomPage::backClick() {
  if (auto* half = rightBottomTabSwitchController())
    half->transitionDetailOrOverview(model::PageTable::overviewPageName(config_.key),
                                     shell::TransitionOption::slideRight);
  settings::UsageReporter::report(settings::UsageEvent::backButton,
                                  settings::UsageEvent::getBackButtonName(config_.moduleIndex));
}

void DetailBottomPage::reScanAction() {
  const std::string overview = model::PageTable::overviewPageName(config_.key);
  if (auto* half = rightBottomTabSwitchController()) {
    half->transitionDetailOrOverview(overview, shell::TransitionOption::slideRight);
    const auto index = model::PageTable::childIndex(overview);
    auto* page = index ? dynamic_cast<BottomOverviewPage*>(half->childViewController(*index)) : nullptr;
    if (page != nullptr && page->member().moduleIndex == config_.moduleIndex) page->scan();
  }
  settings::UsageReporter::report(settings::UsageEvent::rescanButton,
                                  settings::UsageEvent::getReScanButtonName(config_.moduleIndex));
}

void DetailBottomPage::CleanClick() {
  const std::string title = settings::UsageEvent::getCleanButtonName(config_.moduleIndex);
  if (cleanModule(config_.moduleIndex)) {
    switch (config_.cleaningLook) {
      case CleaningLook::cleanning:
        cleaning(reScanBtn_, cleanBtn_, totalSize_);
        break;
      case CleaningLook::cleaningTitle:
        cleanBtn_->setText(L("Cleaning"));
        reScanBtn_->setEnabled(false);
        cleanBtn_->setEnabled(false);
        break;
      case CleaningLook::disableOnly:
        cleanBtn_->setEnabled(false);
        reScanBtn_->setEnabled(false);
        break;
    }
    if (cleanStarter) cleanStarter(cleanReceiver());
  }
  settings::UsageReporter::report(settings::UsageEvent::cleanButton, title);
}

void DetailBottomPage::cleanDidEnd(const CleanEnd& end) {
  if (config_.installErrorLater && end.installError) {
    platform::dispatch::mainQueue()->async([self = QPointer<DetailBottomPage>(this), end] {
      if (self) self->finishClean(end);
    });
    return;
  }
  finishClean(end);
}

void DetailBottomPage::finishClean(const CleanEnd& end) {
  cleanDone(reScanBtn_, cleanBtn_, totalSize_);
  // The clean took the removed entries out of their lists; the categories'
  // boxes must show what is left.
  recomputeCategoryStates(config_.moduleIndex);
  if (config_.pruneBound) RightBottomViewController::updateDeleteAfterCategory(config_.moduleIndex, *config_.pruneBound);
  updateSizeView();
  updateSelectItemNumberAndSize();
  updateTopView();
  const bool failed = !end.alertTitle.empty();
  if (failed) {
    Dialogs::current().runModal(this, DialogText{QString::fromStdString(end.alertTitle),
                                                 QString::fromStdString(end.alertMessage),
                                                 {L("OK")},
                                                 QStringLiteral("AppIcon")});
  }
  if (!determineCurrentView(config_.moduleIndex)) return;
  // What stayed keeps its marks, so the user sees what is still to go.
  if (!failed)
    if (DetailTopPage* top = topPage()) top->cannelSelectAllDetail();
  if (!end.showCleanDone) return;
  auto* half = rightBottomTabSwitchController();
  auto* split = half ? qobject_cast<shell::RightSplitController*>(half->parentViewController()) : nullptr;
  if (split != nullptr) split->cleanDoneViewTransition(true, config_.moduleIndex, end.size, end.number);
}

void DetailBottomPage::updateTopView() {
  if (DetailTopPage* top = topPage()) top->reloadData();
}

DetailTopPage* DetailBottomPage::topPage() const {
  auto* half = rightTopTabSwitchController();
  const auto index = model::PageTable::childIndex(model::PageTable::detailPageName(config_.key));
  auto* page = half && index ? dynamic_cast<DetailTopPage*>(half->childViewController(*index)) : nullptr;
  return page != nullptr && &page->config() == &config_ ? page : nullptr;
}

}  // namespace pages
