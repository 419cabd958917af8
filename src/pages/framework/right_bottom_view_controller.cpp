#include "pages/framework/right_bottom_view_controller.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "model/services.h"
#include "pages/framework/byte_count_text.h"
#include "pages/framework/catalogue_edits.h"
#include "pages/framework/clean_receiver.h"
#include "pages/framework/dialogs.h"
#include "platform/core/dispatch.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/controller_walks.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"
#include "shell/widget_style.h"

namespace pages {
namespace {

using settings::L;

}  // namespace

RightBottomViewController::RightBottomViewController(QWidget* parent) : shell::ViewController(parent) {}

void RightBottomViewController::viewDidLoad() {
  shell::ViewController::viewDidLoad();
  shell::setBackgroundColor(this, settings::UIUtil::themeColor("right_main_view_color"));
  if (rightBottomTabSwitchController_ == nullptr)
    rightBottomTabSwitchController_ = qobject_cast<shell::RightBottomTabSwitchController*>(parentViewController());
  if (rightTopTabSwitchController_ == nullptr) rightTopTabSwitchController_ = shell::topHalfOfBottomPage(*this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RightBottomViewController::showPopup(const QString& title, const QString& desc, const QString& btnDesc) {
  Dialogs::current().runModal(this, DialogText{title, desc, {btnDesc.isEmpty() ? L("OK") : btnDesc}, {}});
}

void RightBottomViewController::updateSizeView(int64_t moduleIndex, QLabel* totalSize) {
  int64_t sum = 0;
  const auto& modules = model::AppModuleService::appModules();
  if (moduleIndex >= 0 && static_cast<size_t>(moduleIndex) < modules.size()) {
    if (const auto& categories = modules[static_cast<size_t>(moduleIndex)].categories)
      for (const auto& category : *categories) sum += category.size;
  }
  showTotalSize(sum, totalSize);
}

void RightBottomViewController::showTotalSize(int64_t bytes, QLabel* totalSize) {
  totalSize->setText(QString::fromStdString(byteCountText(bytes)) + L(" in Total"));
  settings::UIUtil::setTextAttribute(totalSize, settings::UIInfo::nsMyUI("select_size_font"),
                                     Qt::AlignLeft | Qt::AlignVCenter);
}

int64_t RightBottomViewController::updateSelectItemNumberAndSize(int64_t moduleIndex,
                                                                 QLabel* selectItemNumberAndSizeLabel) {
  const model::SizeAndNumber selected = model::Services::calculateModuleSizeAndNumber(moduleIndex);
  showSelectItemNumberAndSize(selected.size, selected.number, selectItemNumberAndSizeLabel);
  return selected.number;
}

void RightBottomViewController::showSelectItemNumberAndSize(int64_t bytes, int64_t number,
                                                            QLabel* selectItemNumberAndSizeLabel) {
  const std::string size = model::LanguageBundle::localized(byteCountText(bytes));
  selectItemNumberAndSizeLabel->setText(QString::fromStdString(size + "/" + std::to_string(number)) +
                                        L(" Item Selected"));
  settings::UIUtil::setTextAttribute(selectItemNumberAndSizeLabel,
                                     settings::UIInfo::nsMyUI("select_numberAndsize_font"),
                                     Qt::AlignLeft | Qt::AlignVCenter);
}

void RightBottomViewController::updateDeleteAfterCategory(int64_t moduleIndex, int64_t thresholdValue) {
  pages::updateDeleteAfterCategory(moduleIndex, thresholdValue);
}

bool RightBottomViewController::cleanModule(int64_t /*moduleIndex*/) {
  const DialogText text{
      L("Confirmation"), L("Are you sure to delete selected files?"), {L("Confirm"), L("Cancel")}, {}, true};
  return Dialogs::current().runModal(this, text) == 0;
}

bool RightBottomViewController::determineCurrentView(int64_t moduleIndex) const {
  // A page that cannot reach the sidebar never has its module on screen.
  const shell::LeftTableViewController* sidebar = shell::sidebarOfBottomPage(*this);
  return sidebar != nullptr && sidebar->currentRow() == moduleIndex;
}

void RightBottomViewController::cleanDone(QAbstractButton* reScanBtn, QAbstractButton* cleanBtn, QLabel* totalSize) {
  if (reScanBtn) reScanBtn->setEnabled(true);
  if (cleanBtn) {
    cleanBtn->setEnabled(true);
    cleanBtn->setText(L("Clean"));
  }
  if (totalSize) totalSize->setText(L("Clean Done"));
}

void RightBottomViewController::cleaning(QAbstractButton* reScanBtn, QAbstractButton* cleanBtn, QLabel* totalSize) {
  if (reScanBtn) reScanBtn->setEnabled(false);
  if (cleanBtn) {
    cleanBtn->setEnabled(false);
    cleanBtn->setText(L("Cleanning"));
  }
  if (totalSize) totalSize->setText(L("Cleanning"));
}

void RightBottomViewController::systemStatusScanDone(QLabel* pathDesc, QAbstractButton* scanBtn) {
  // QPointer is made here and read only on the main queue.
  platform::dispatch::mainQueue()->async([label = QPointer<QLabel>(pathDesc), button = QPointer<QAbstractButton>(scanBtn)] {
    if (label) {
      label->hide();
      label->setText(QString());
    }
    if (button) {
      button->setEnabled(true);
      button->setText(L("Re-View"));
      button->setIcon(shell::bundleIcon("ScanBtn"));
    }
  });
}

std::shared_ptr<cleaning::CleanProtocol> RightBottomViewController::cleanReceiver() {
  return std::make_shared<CleanReceiver>(this);
}

void RightBottomViewController::endClean(const CleanEnd& end, int64_t moduleIndex, const CleanControls& controls,
                                         std::optional<int64_t> pruneBound, bool onlyWhenCurrent) {
  cleanDone(controls.reScanBtn, controls.cleanBtn, controls.totalSize);
  // The clean takes entries out of their lists and leaves the categories'
  // boxes as they were; they must show what is left.
  recomputeCategoryStates(moduleIndex);
  if (pruneBound) updateDeleteAfterCategory(moduleIndex, *pruneBound);
  if (!end.alertTitle.empty()) {
    Dialogs::current().runModal(this, DialogText{QString::fromStdString(end.alertTitle),
                                                 QString::fromStdString(end.alertMessage),
                                                 {L("OK")},
                                                 QStringLiteral("AppIcon")});
  }
  if (!end.showCleanDone) return;
  if (onlyWhenCurrent && !determineCurrentView(moduleIndex)) return;
  auto* half = qobject_cast<shell::RightBottomTabSwitchController*>(parentViewController());
  auto* split = half ? qobject_cast<shell::RightSplitController*>(half->parentViewController()) : nullptr;
  if (split != nullptr) split->cleanDoneViewTransition(true, moduleIndex, end.size, end.number);
}

}  // namespace pages
