#include "pages/overview/top_overview_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "metrics/system_status_service.h"
#include "model/page_table.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/scan_animation_view.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/scan_folder.h"
#include "platform/core/dispatch.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using settings::L;

bool isScanning(std::string_view key) {
  const auto& dict = metrics::SystemStatusService::scanDict();
  auto it = dict.find(key);
  return it != dict.end() && it->second == 1;
}

}  // namespace

TopOverviewPage::TopOverviewPage(const OverviewMember& member, QWidget* parent)
    : RightTopViewController(parent), member_(member) {
  setObjectName(QString::fromStdString(member_.overviewName()));
  titleLabel_ = new QLabel(this);
  descLabel_ = new QLabel(this);
  descLabel_->setWordWrap(true);
  imageViews_ = new QLabel(this);
  imageViews_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  animationView_ = new ScanAnimationView(this);
  animationView_->hide();
  // Picture and ring take turns in one place of one height, the ring's
  // when there is room, less in a small window: the texts neither jump nor
  // get covered.
  auto* place = new QWidget(this);
  place->setMinimumHeight(animationView_->minimumSizeHint().height());
  place->setMaximumHeight(animationView_->sizeHint().height());
  place->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* turns = new QVBoxLayout(place);
  turns->setContentsMargins(0, 0, 0, 0);
  turns->addWidget(imageViews_, 0, Qt::AlignHCenter);
  turns->addWidget(animationView_, 0, Qt::AlignHCenter);
  percentLabel_ = new QLabel(this);
  percentLabel_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 12, 40, 12);
  layout->setSpacing(8);
  if (member_.folderChoice) {
    selectPathBtn_ = new QToolButton(this);
    selectPathBtn_->setObjectName("selectPathBtn");
    selectPathBtn_->setIcon(QIcon::fromTheme("folder", style()->standardIcon(QStyle::SP_DirIcon)));
    selectPathBtn_->setIconSize(QSize(28, 28));
    selectPathBtn_->setAutoRaise(true);
    connect(selectPathBtn_, &QToolButton::clicked, this, [this] { selectScanPathAction(); });
    auto* bar = new QHBoxLayout();
    bar->addStretch();
    bar->addWidget(selectPathBtn_);
    layout->addLayout(bar);
  }
  layout->addStretch();
  layout->addWidget(place, 1);  // before the stretches take what is left
  layout->addWidget(percentLabel_);
  layout->addWidget(titleLabel_);
  layout->addWidget(descLabel_);
  layout->addStretch();
}

void TopOverviewPage::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  if (selectPathBtn_ != nullptr) selectPathBtn_->setToolTip(L("Click to change the scan path"));
  if (isScanning(member_.key)) {
    percentLabel_->show();
    showRing();
    updateWillApperaViewInScanning(titleLabel_, descLabel_, imageViews_, member_.key);
    return;
  }
  percentLabel_->hide();
  viewChangeInScanDone(animationView_, imageViews_);
  updateWillApperaView(titleLabel_, descLabel_, imageViews_, member_.key);
}

// A page shown again while its scan runs keeps the ring it has: a second
// ring started later would turn out of step with the first.
void TopOverviewPage::showRing() {
  if (animationView_->ringCount() == 0) {
    viewChangeInScan(animationView_, imageViews_);
    return;
  }
  imageViews_->hide();
  animationView_->show();
}

void TopOverviewPage::startScan() {
  percent_.restart();
  per = 0;
  percentLabel_->show();
  showRing();
}

void TopOverviewPage::endScan() {
  percentLabel_->setText(QString());
  percent_.forgetShown();
  percentLabel_->hide();
  viewChangeInScanDone(animationView_, imageViews_);
}

void TopOverviewPage::percent(float increment) {
  // The services already call on the main queue; one more hop per increment
  // would double the cost of a scan that reports every file.
  if (platform::dispatch::isMainThread()) {
    applyIncrement(increment);
    return;
  }
  QPointer<TopOverviewPage> self(this);
  platform::dispatch::mainQueue()->async([self, increment] {
    if (self) self->applyIncrement(increment);
  });
}

void TopOverviewPage::applyIncrement(float increment) {
  const auto changed = percent_.add(increment);
  per = percent_.fraction();
  if (changed) percentChangeInScan(per, percentLabel_, member_.moduleIndex);
}

void TopOverviewPage::selectScanPathAction() {
  if (!member_.folderChoice) return;
  QPointer<TopOverviewPage> self(this);
  Dialogs::current().chooseFolder(this, QString::fromStdString(scanFolderOf(member_.moduleIndex)),
                                  [self](std::optional<QString> chosen) {
                                    if (self && chosen) self->folderChosen(*chosen);
                                  });
  settings::UsageReporter::report(settings::UsageEvent::changePathButton,
                                  settings::UsageEvent::getChangePathButtonName(member_.moduleIndex));
}

void TopOverviewPage::folderChosen(const QString& chosen) {
  // A folder that is gone (or no folder) keeps the one before rather than
  // leaving the scan with nothing to walk.
  auto folder = resolvedScanFolder(chosen.toStdString());
  if (!folder) return;
  setScanFolderOf(member_.moduleIndex, std::move(*folder));
  if (!member_.resetButtonLater) {
    resetBottomButton();
    return;
  }
  QPointer<TopOverviewPage> self(this);
  platform::dispatch::mainQueue()->async([self] {
    if (self) self->resetBottomButton();
  });
}

void TopOverviewPage::resetBottomButton() const {
  auto* bottomHalf = rightBottomTabSwitchController();
  auto index = model::PageTable::childIndex(member_.overviewName());
  if (bottomHalf == nullptr || !index) return;
  if (auto* bottom = dynamic_cast<BottomOverviewPage*>(bottomHalf->childViewController(*index)))
    bottom->showScanTitle();
}

}  // namespace pages
