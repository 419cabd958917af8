#include "pages/overview/shredder_overview_pages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cleaning/shred_service.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using settings::L;

constexpr std::string_view kKey = "Shredder";

}  // namespace

ShredderTopOverviewController::ShredderTopOverviewController(QWidget* parent) : RightTopViewController(parent) {
  setObjectName("Shredder Overview");
  titleLabel_ = new QLabel(this);
  descLabel_ = new QLabel(this);
  descLabel_->setWordWrap(true);
  imageViews_ = new QLabel(this);
  imageViews_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 12, 40, 12);
  layout->setSpacing(8);
  layout->addStretch();
  layout->addWidget(imageViews_, 0, Qt::AlignHCenter);
  layout->addWidget(titleLabel_);
  layout->addWidget(descLabel_);
  layout->addStretch();
}

void ShredderTopOverviewController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  updateWillApperaView(titleLabel_, descLabel_, imageViews_, kKey);
}

ShredderBottomOverViewController::ShredderBottomOverViewController(QWidget* parent)
    : RightBottomViewController(parent) {
  setObjectName("Shredder Overview");
  scanBtn_ = new QPushButton(this);
  scanBtn_->setObjectName("scanBtn");
  scanBtn_->setMinimumSize(160, 44);
  connect(scanBtn_, &QPushButton::clicked, this, [this] { scanAction(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 16, 40, 16);
  layout->addStretch();
  layout->addWidget(scanBtn_, 0, Qt::AlignHCenter);
  layout->addStretch();
}

// Titled on every appearance, as the other overview pages are, so that the
// button follows a change of language.
void ShredderBottomOverViewController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  settings::UIUtil::setBtnAttribute(scanBtn_, L("Select Files"),
                                    settings::UIInfo::nsMyUI("module_scan_button_font"));
}

void ShredderBottomOverViewController::scanAction() {
  if (auto* bottomHalf = rightBottomTabSwitchController())
    bottomHalf->transitionDetailOrOverview("Shredder Detail", shell::TransitionOption::slideLeft);
  settings::UsageReporter::report(settings::UsageEvent::reviewButton,
                                  settings::UsageEvent::getReviewButtonName(cleaning::ShredService::moduleIndex));
}

}  // namespace pages
