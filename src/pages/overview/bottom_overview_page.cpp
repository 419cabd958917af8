#include "pages/overview/bottom_overview_page.h"

#include <chrono>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "metrics/running_browser.h"
#include "metrics/system_status_service.h"
#include "model/page_table.h"
#include "pages/framework/detail_reload.h"
#include "pages/framework/dialogs.h"
#include "pages/overview/top_overview_page.h"
#include "platform/core/dispatch.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using metrics::SystemStatusService;

using settings::L;

constexpr std::chrono::milliseconds kTextInterval{30};

std::optional<int64_t> stateOf(std::string_view key) {
  const auto& dict = SystemStatusService::scanDict();
  auto it = dict.find(key);
  if (it == dict.end()) return std::nullopt;
  return it->second;
}

}  // namespace

BottomOverviewPage::BottomOverviewPage(const OverviewMember& member, QWidget* parent)
    : RightBottomViewController(parent), member_(member) {
  setObjectName(QString::fromStdString(member_.overviewName()));
  scanBtn_ = new QPushButton(this);
  scanBtn_->setObjectName("scanBtn");
  scanBtn_->setMinimumSize(160, 44);
  scanBtn_->setIcon(shell::bundleIcon("ScanBtn"));
  connect(scanBtn_, &QPushButton::clicked, this, [this] { scanAction(); });
  pathDesc_ = new QLabel(this);
  pathDesc_->setObjectName("pathDesc");
  pathDesc_->setAlignment(Qt::AlignCenter);
  pathDesc_->setTextFormat(Qt::PlainText);
  // A long path must not widen the window.
  pathDesc_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pathDesc_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 16, 40, 16);
  layout->addStretch();
  layout->addWidget(scanBtn_, 0, Qt::AlignHCenter);
  layout->addWidget(pathDesc_);
  layout->addStretch();

  textTimer_.setSingleShot(true);
  textTimer_.setInterval(kTextInterval);
  connect(&textTimer_, &QTimer::timeout, this, [this] { showLatestText(); });
}

void BottomOverviewPage::setLook(OverviewLook look) {
  look_ = look;
  scanBtn_->setText(L(titleOfLook(look)));
}

void BottomOverviewPage::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  hasShow = true;
  const OverviewLook look = lookOfState(stateOf(member_.key));
  if (look == OverviewLook::scanning) {
    scanBtn_->setEnabled(false);
    scanBtn_->setIcon(shell::bundleIcon("SelectScanBtn"));
  } else {
    pathDesc_->hide();
  }
  setLook(look);
  settings::UIUtil::setBtnAttribute(scanBtn_, scanBtn_->text(), settings::UIInfo::nsMyUI("module_scan_button_font"));
}

void BottomOverviewPage::showScanTitle() {
  look_ = OverviewLook::scan;
  settings::UIUtil::setBtnAttribute(scanBtn_, L("Scan"), settings::UIInfo::nsMyUI("module_scan_button_font"));
}

void BottomOverviewPage::scanAction() {
  if (!closeBowser()) return;
  if (look_ == OverviewLook::review) {
    openDetail();
    settings::UsageReporter::report(settings::UsageEvent::reviewButton,
                                    settings::UsageEvent::getReviewButtonName(member_.moduleIndex));
    return;
  }
  startScan();
  settings::UsageReporter::report(settings::UsageEvent::scanButton,
                                  settings::UsageEvent::getScanButtonName(member_.moduleIndex));
}

void BottomOverviewPage::scan() {
  if (!closeBowser()) return;
  startScan();
}

void BottomOverviewPage::startScan() {
  auto& state = SystemStatusService::scanDict()[std::string(member_.key)];
  if (state == 1) return;
  state = 1;
  scanBtn_->setEnabled(false);
  scanBtn_->setIcon(shell::bundleIcon("SelectScanBtn"));
  TopOverviewPage* top = getOverViewController();
  if (top != nullptr) top->startScan();
  pathDesc_->show();
  setLook(OverviewLook::scanning);

  // The callbacks come on the main queue and may outlive either page.
  QPointer<BottomOverviewPage> self(this);
  QPointer<TopOverviewPage> topPage(top);
  const int64_t moduleIndex = member_.moduleIndex;
  SystemStatusService::Progress progress = [self](const std::string& text, int64_t size) {
    if (self) self->progress(text, size);
  };
  SystemStatusService::ModulePercent percent = [topPage](float increment) {
    if (topPage) topPage->percent(increment);
  };
  SystemStatusService::ModuleDone done = [self] {
    if (self) self->scanDone();
  };
  platform::dispatch::globalQueue()->async([=] {
    if (SystemStatusService::scanModule(moduleIndex, progress, percent, done) ==
        SystemStatusService::ModuleScanStart::none)
      platform::dispatch::mainQueue()->async(done);  // no scan will end: do not stay "Scanning"
  });
}

void BottomOverviewPage::progress(const std::string& text, int64_t /*size*/) {
  if (latestText_.store(text)) textTimer_.start();
}

void BottomOverviewPage::showLatestText() {
  if (auto text = latestText_.take()) pathDesc_->setText(QString::fromStdString(*text));
}

void BottomOverviewPage::scanDone() {
  QPointer<BottomOverviewPage> self(this);
  platform::dispatch::mainQueue()->async([self] {
    if (self) self->finishScan();
  });
}

void BottomOverviewPage::finishScan() {
  SystemStatusService::scanDict()[std::string(member_.key)] = -1;
  textTimer_.stop();
  latestText_.clear();
  pathDesc_->hide();
  scanBtn_->setEnabled(true);
  pathDesc_->setText(QString());
  setLook(OverviewLook::review);
  scanBtn_->setIcon(shell::bundleIcon("ScanBtn"));
  if (TopOverviewPage* top = getOverViewController()) top->endScan();
  if (!convertView(member_.moduleIndex)) return;
  openDetail();
  if (!member_.reloadOnDone || rightTopTabSwitchController() == nullptr) return;
  auto index = model::PageTable::childIndex(member_.detailName);
  if (!index) return;
  if (auto* detail = dynamic_cast<DetailReload*>(rightTopTabSwitchController()->childViewController(*index)))
    detail->reloadData();
}

void BottomOverviewPage::systemScanDone() {
  SystemStatusService::scanDict()[std::string(member_.key)] = -1;
  if (!hasShow) return;
  textTimer_.stop();
  latestText_.clear();
  look_ = OverviewLook::review;
  systemStatusScanDone(pathDesc_, scanBtn_);
}

void BottomOverviewPage::openDetail() {
  if (auto* bottomHalf = rightBottomTabSwitchController())
    bottomHalf->transitionDetailOrOverview(member_.detailName, shell::TransitionOption::slideLeft);
}

TopOverviewPage* BottomOverviewPage::getOverViewController() const {
  auto* topHalf = rightTopTabSwitchController();
  auto index = model::PageTable::childIndex(member_.overviewName());
  if (topHalf == nullptr || !index) return nullptr;
  return dynamic_cast<TopOverviewPage*>(topHalf->childViewController(*index));
}

bool BottomOverviewPage::closeBowser() {
  if (!member_.browserCheck) return true;
  const auto key = metrics::runningBrowserMessageKey(
      {"close_chrome_browser", "close_firefox_browser", "Please close safari browser"});
  if (!key) return true;
  Dialogs::current().runModal(this, DialogText{L("Warnning"),
                                               QString::fromStdString(settings::SettingInfo::localizedValueOf(*key)),
                                               {QStringLiteral("OK")},
                                               {}});
  return false;
}

}  // namespace pages
