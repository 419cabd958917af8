#include "pages/modules/privacy/privacy_bottom_detail_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/modules/privacy/privacy_clean_end.h"
#include "pages/modules/privacy/privacy_top_detail_controller.h"
#include "pages/overview/bottom_overview_page.h"
#include "platform/core/dispatch.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using privacy::PrivacyService;

constexpr int64_t kModule = PrivacyService::moduleIndex;
constexpr std::string_view kOverviewName = "Privacy Overview";
constexpr std::string_view kDetailName = "Privacy Detail";

using settings::L;

}  // namespace

PrivacyBottomDetailController::PrivacyBottomDetailController(QWidget* parent)
    : RightBottomViewController(parent),
      backBtn_(new QPushButton(this)),
      totalSize_(new QLabel(this)),
      cleanBtn_(new QPushButton(this)),
      selectItemNumberAndSizeLabel_(new QLabel(this)),
      reScanBtn_(new QPushButton(this)) {
  setObjectName(QString::fromLatin1(kDetailName.data(), static_cast<qsizetype>(kDetailName.size())));
  backBtn_->setObjectName("backBtn");
  cleanBtn_->setObjectName("cleanBtn");
  reScanBtn_->setObjectName("reScanBtn");
  totalSize_->setObjectName("totalSize");
  selectItemNumberAndSizeLabel_->setObjectName("selectItemNumberAndSizeLabel");
  cleanBtn_->setMinimumSize(120, 36);
  reScanBtn_->setMinimumSize(120, 36);

  // One row in the middle of the bar: Back, the two figures, Re-Scan, Clean.
  auto* labels = new QVBoxLayout;
  labels->setSpacing(6);
  labels->addWidget(totalSize_);
  labels->addWidget(selectItemNumberAndSizeLabel_);
  auto* row = new QHBoxLayout;
  row->addWidget(backBtn_, 0, Qt::AlignVCenter);
  row->addSpacing(24);
  row->addLayout(labels, 1);
  row->addWidget(reScanBtn_, 0, Qt::AlignVCenter);
  row->addWidget(cleanBtn_, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 12);
  layout->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(2);

  connect(backBtn_, &QPushButton::clicked, this, [this] { backClick(); });
  connect(cleanBtn_, &QPushButton::clicked, this, [this] { CleanClick(); });
  connect(reScanBtn_, &QPushButton::clicked, this, [this] { reScanAction(); });
}

void PrivacyBottomDetailController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  backBtn_->setText(L("Back"));
  settings::UIUtil::setBtnAttribute(reScanBtn_, L("Re-Scan"), settings::UIInfo::nsMyUI("rescan_button_font"));
  // A clean still running keeps its title.
  settings::UIUtil::setBtnAttribute(cleanBtn_, cleaning_ ? L("Cleanning") : L("Clean"),
                                    settings::UIInfo::nsMyUI("detail_scan_button_font"));
  updateSizeView();
  updateSelectItemNumberAndSize();
}

void PrivacyBottomDetailController::updateSizeView() { RightBottomViewController::updateSizeView(kModule, totalSize_); }

void PrivacyBottomDetailController::updateSelectItemNumberAndSize() {
  RightBottomViewController::updateSelectItemNumberAndSize(kModule, selectItemNumberAndSizeLabel_);
}

BottomOverviewPage* PrivacyBottomDetailController::overviewPage() const {
  auto* half = rightBottomTabSwitchController();
  auto index = model::PageTable::childIndex(kOverviewName);
  if (half == nullptr || !index) return nullptr;
  return dynamic_cast<BottomOverviewPage*>(half->childViewController(*index));
}

PrivacyTopDetailController* PrivacyBottomDetailController::topPage() const {
  auto* half = rightTopTabSwitchController();
  auto index = model::PageTable::childIndex(kDetailName);
  if (half == nullptr || !index) return nullptr;
  return dynamic_cast<PrivacyTopDetailController*>(half->childViewController(*index));
}

bool PrivacyBottomDetailController::closeBowser() {
  BottomOverviewPage* overview = overviewPage();
  return overview == nullptr || overview->closeBowser();
}

void PrivacyBottomDetailController::backClick() {
  if (auto* half = rightBottomTabSwitchController())
    half->transitionDetailOrOverview(kOverviewName, shell::TransitionOption::slideRight);
  settings::UsageReporter::report(settings::UsageEvent::backButton, settings::UsageEvent::getBackButtonName(kModule));
}

void PrivacyBottomDetailController::CleanClick() {
  if (!cleaning_ && cleanModule(kModule) && closeBowser()) startClean();
  settings::UsageReporter::report(settings::UsageEvent::cleanButton, settings::UsageEvent::getCleanButtonName(kModule));
}

void PrivacyBottomDetailController::reScanAction() {
  if (!cleaning_ && closeBowser()) {
    if (auto* half = rightBottomTabSwitchController())
      half->transitionDetailOrOverview(kOverviewName, shell::TransitionOption::slideRight);
    if (BottomOverviewPage* overview = overviewPage()) overview->scan();
  }
  settings::UsageReporter::report(settings::UsageEvent::rescanButton,
                                  settings::UsageEvent::getReScanButtonName(kModule));
}

void PrivacyBottomDetailController::startClean() {
  // Set before the task is queued, so a second press cannot start another.
  cleaning_ = true;
  cleanBtn_->setText(L("Cleanning"));
  cleanBtn_->setEnabled(false);
  reScanBtn_->setEnabled(false);
  if (PrivacyTopDetailController* top = topPage()) top->setCleaning(true);
  const auto* categories = model::AppModuleService::categories(kModule);
  const int64_t checked = categories ? checkedTraces(*categories) : 0;
  QPointer<PrivacyBottomDetailController> self(this);
  platform::dispatch::globalQueue()->async([self, checked] {
    // The cleaners wait for main-queue steps of their own: never run here on the main thread.
    auto result = PrivacyService::clean();
    platform::dispatch::mainQueue()->async([self, result, checked] {
      if (self) self->finishClean(result, checked);
    });
  });
}

void PrivacyBottomDetailController::finishClean(const std::optional<PrivacyService::CleanResult>& result,
                                                int64_t checked) {
  cleaning_ = false;
  PrivacyTopDetailController* top = topPage();
  if (top != nullptr) {
    top->setCleaning(false);
    top->reloadData();
  }
  // Entries that stayed keep their check marks, so the user sees what failed.
  if (top != nullptr && privacyCleanLeftNothing(result) && determineCurrentView(kModule)) top->cannelSelectAllDetail();
  updateSizeView();
  updateSelectItemNumberAndSize();
  endClean(privacyCleanEnd(result, checked), kModule, {reScanBtn_, cleanBtn_, nullptr}, std::nullopt, true);
}

}  // namespace pages
