#include "pages/modules/extensions/extensions_bottom_detail_controller.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "model/page_table.h"
#include "pages/overview/overview_pages.h"
#include "scanners/extension_service.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

constexpr int64_t kModule = scanners::ExtensionService::moduleIndex;

using settings::L;

}  // namespace

ExtensionsBottomDetailController::ExtensionsBottomDetailController(QWidget* parent)
    : RightBottomViewController(parent) {
  setObjectName("Extensions Detail");
  backBtn_ = new QPushButton(this);
  backBtn_->setObjectName("backBtn");
  rescanBtn_ = new QPushButton(this);
  rescanBtn_->setObjectName("rescanBtn");
  rescanBtn_->setMinimumSize(140, 40);
  connect(backBtn_, &QPushButton::clicked, this, [this] { backClick(); });
  connect(rescanBtn_, &QPushButton::clicked, this, [this] { reScanAction(); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 8, 20, 8);
  layout->addWidget(backBtn_);
  layout->addStretch();
  layout->addWidget(rescanBtn_);
}

void ExtensionsBottomDetailController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  backBtn_->setText(L("Back"));
  settings::UIUtil::setBtnAttribute(rescanBtn_, L("Re-Scan"), settings::UIInfo::nsMyUI("detail_scan_button_font"));
}

void ExtensionsBottomDetailController::backClick() {
  if (auto* bottomHalf = rightBottomTabSwitchController())
    bottomHalf->transitionDetailOrOverview("Extensions Overview", shell::TransitionOption::slideRight);
  settings::UsageReporter::report(settings::UsageEvent::backButton, settings::UsageEvent::getBackButtonName(kModule));
}

void ExtensionsBottomDetailController::reScanAction() {
  auto* bottomHalf = rightBottomTabSwitchController();
  if (bottomHalf != nullptr) {
    bottomHalf->transitionDetailOrOverview("Extensions Overview", shell::TransitionOption::slideRight);
    const auto index = model::PageTable::childIndex("Extensions Overview");
    if (auto* overview =
            index ? dynamic_cast<ExtensionsBottomOverViewController*>(bottomHalf->childViewController(*index))
                  : nullptr)
      overview->scan();
  }
  settings::UsageReporter::report(settings::UsageEvent::rescanButton,
                                  settings::UsageEvent::getReScanButtonName(kModule));
}

}  // namespace pages
