#include "pages/status/status_bottom_detail_controller.h"

#include <chrono>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "metrics/system_status_service.h"
#include "model/page_table.h"
#include "pages/overview/top_overview_page.h"
#include "pages/status/browser_warning.h"
#include "pages/status/half_pages.h"
#include "pages/status/scan_all_rows.h"
#include "pages/status/status_top_detail_controller.h"
#include "platform/core/dispatch.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages::status {
namespace {

using metrics::SystemStatusService;

using settings::L;

constexpr std::chrono::milliseconds kTextInterval{30};

}  // namespace

StatusBottomDetailController::StatusBottomDetailController(QWidget* parent) : RightBottomViewController(parent) {
  setObjectName("System Status Detail");
  titleLabel = new QLabel(this);
  titleLabel->setObjectName("titleLabel");
  progressView = new QProgressBar(this);
  progressView->setObjectName("progressView");
  progressView->setRange(0, kBarMaximum);
  progressView->setValue(0);
  progressView->setTextVisible(false);
  descptionLabel = new QLabel(this);
  descptionLabel->setObjectName("descptionLabel");
  descptionLabel->setTextFormat(Qt::PlainText);
  descptionLabel->setAlignment(Qt::AlignCenter);
  // A long path must not widen the window.
  descptionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  backBtn = new QPushButton(this);
  backBtn->setObjectName("backBtn");
  backBtn->setMinimumSize(120, 36);
  connect(backBtn, &QPushButton::clicked, this, [this] { backClick(); });
  scanBtn = new QPushButton(this);
  scanBtn->setObjectName("scanBtn");
  scanBtn->setMinimumSize(120, 36);
  connect(scanBtn, &QPushButton::clicked, this, [this] { rescanAction(); });

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(backBtn);
  buttons->addStretch();
  buttons->addWidget(scanBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 12, 40, 12);
  layout->addStretch();
  layout->addWidget(titleLabel);
  layout->addWidget(progressView);
  layout->addWidget(descptionLabel);
  layout->addLayout(buttons);
  layout->addStretch();

  textTimer_.setSingleShot(true);
  textTimer_.setInterval(kTextInterval);
  connect(&textTimer_, &QTimer::timeout, this, [this] { showLatestText(); });
}

void StatusBottomDetailController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  scanBtn->setText(L("Re-Scan"));
  if (SystemStatusService::scanStatus() == 1) {
    scanBtn->setEnabled(false);
  } else {
    scanBtn->setEnabled(true);
    textTimer_.stop();
    latestText_.clear();
    descptionLabel->setText(L("Scan Done"));
  }
  backBtn->setText(L("Back"));
}

void StatusBottomDetailController::backClick() {
  if (auto* half = rightBottomTabSwitchController())
    half->transitionDetailOrOverview("System Status Overview", shell::TransitionOption::slideRight);
}

void StatusBottomDetailController::rescanAction() {
  if (!closeBrowserOrWarn(this)) return;
  progressView->setValue(0);
  scanBtn->setEnabled(false);
  textTimer_.stop();
  latestText_.clear();
  descptionLabel->setText(QString());
  totalPercent = 0;
  StatusTopDetailController* top = topHalf();
  if (top == nullptr) return;
  // Refused only while another run is still on its way: that run's end
  // brings Re-Scan back.
  if (!top->scan()) return;
  top->reloadData();
}

void StatusBottomDetailController::progress(const std::string& text, int64_t /*size*/) {
  if (latestText_.store(text)) textTimer_.start();
}

void StatusBottomDetailController::showLatestText() {
  if (auto text = latestText_.take()) descptionLabel->setText(QString::fromStdString(*text));
}

void StatusBottomDetailController::showPercent(float percent, int64_t moduleIndex) {
  if (rowOfModule(moduleIndex)) {
    if (auto* page = overviewPageInHalf<TopOverviewPage>(rightTopTabSwitchController(), moduleIndex))
      page->percent(percent);
  }
  totalPercent += percent;
  progressView->setValue(
      static_cast<int>(std::lround(scanAllBarValue(totalPercent, startedModules_) * kBarMaximum)));
}

void StatusBottomDetailController::scanDone() {
  QPointer<StatusBottomDetailController> self(this);
  platform::dispatch::mainQueue()->async([self] {
    if (self) self->finishScan();
  });
}

void StatusBottomDetailController::finishScan() {
  scanBtn->setEnabled(true);
  settings::UIUtil::setBtnAttribute(scanBtn, L(scanBtn->text().toStdString()),
                                    settings::UIInfo::nsMyUI("module_scan_button_font"));
  progressView->setValue(kBarMaximum);
  textTimer_.stop();
  latestText_.clear();
  descptionLabel->setText(L("Scan Done"));
}

StatusTopDetailController* StatusBottomDetailController::topHalf() const {
  return pageInHalf<StatusTopDetailController>(rightTopTabSwitchController(), "System Status Detail");
}

}  // namespace pages::status
