#include "pages/status/status_bottom_overview_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "metrics/system_status_service.h"
#include "pages/status/browser_warning.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/right_split_controller.h"

namespace pages::status {
namespace {

using metrics::SystemStatusService;

using settings::L;

}  // namespace

StatusBottomOverviewController::StatusBottomOverviewController(QWidget* parent) : RightBottomViewController(parent) {
  setObjectName("System Status Overview");
  macInfo = new QLabel(this);
  macInfo->setObjectName("macInfo");
  macInfo->setAlignment(Qt::AlignCenter);
  macInfo->setTextFormat(Qt::PlainText);
  macDesc = new QLabel(this);
  macDesc->setObjectName("macDesc");
  macDesc->setAlignment(Qt::AlignCenter);
  macDesc->setTextFormat(Qt::PlainText);
  scanBtn = new QPushButton(this);
  scanBtn->setObjectName("scanBtn");
  scanBtn->setMinimumSize(160, 44);
  scanBtn->setIcon(shell::bundleIcon("ScanBtn"));
  connect(scanBtn, &QPushButton::clicked, this, [this] { scan(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 12, 40, 12);
  layout->addStretch();
  layout->addWidget(macInfo);
  layout->addWidget(macDesc);
  layout->addSpacing(8);
  layout->addWidget(scanBtn, 0, Qt::AlignHCenter);
  layout->addStretch();
}

void StatusBottomOverviewController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  const auto [model, marketingModel] = SystemStatusService::getModelData();
  macInfo->setText(L(model));
  macDesc->setText(L(marketingModel));
  // A machine that does not name itself shows no model lines at all.
  macInfo->setVisible(!model.empty());
  macDesc->setVisible(!marketingModel.empty());
  const bool started = SystemStatusService::scanStatus() != 0;
  settings::UIUtil::setBtnAttribute(scanBtn, L(started ? "Review" : "Scan"),
                                    settings::UIInfo::nsMyUI("scan_button_font"));
}

void StatusBottomOverviewController::scan() {
  if (SystemStatusService::scanStatus() != 0) {
    openScanAll();
    settings::UsageReporter::report(settings::UsageEvent::reviewButton,
                                    settings::UsageEvent::getReviewButtonName(SystemStatusService::moduleIndex));
    return;
  }
  if (closeBowser()) {
    scanBtn->setText(L("Review"));
    openScanAll();
  }
  settings::UsageReporter::report(settings::UsageEvent::scanButton,
                                  settings::UsageEvent::getScanButtonName(SystemStatusService::moduleIndex));
}

bool StatusBottomOverviewController::closeBowser() { return closeBrowserOrWarn(this); }

void StatusBottomOverviewController::openScanAll() {
  if (auto* half = rightBottomTabSwitchController())
    half->transitionDetailOrOverview("System Status Detail", shell::TransitionOption::slideLeft);
}

}  // namespace pages::status
