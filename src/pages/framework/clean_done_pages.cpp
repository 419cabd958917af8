#include "pages/framework/clean_done_pages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "pages/framework/byte_count_text.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using settings::L;

}  // namespace

RightTopCleanDoneViewController::RightTopCleanDoneViewController(QWidget* parent)
    : RightTopViewController(parent),
      imageViews_(new QLabel(this)),
      caption_(new QLabel(this)),
      cleanSizeTextField_(new QLabel(this)) {
  setObjectName(QStringLiteral("cleanDoneView"));
  imageViews_->setAlignment(Qt::AlignCenter);
  imageViews_->setFixedSize(128, 128);
  imageViews_->setScaledContents(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 24, 40, 24);
  layout->setSpacing(8);
  layout->addStretch();
  layout->addWidget(imageViews_, 0, Qt::AlignHCenter);
  layout->addWidget(caption_, 0, Qt::AlignHCenter);
  layout->addWidget(cleanSizeTextField_, 0, Qt::AlignHCenter);
  layout->addStretch();
}

void RightTopCleanDoneViewController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  const auto& modules = model::AppModuleService::appModules();
  const int64_t index = shell::CleanDoneHandOver::moduleIndex;
  imageViews_->setPixmap(index >= 0 && static_cast<size_t>(index) < modules.size()
                             ? shell::bundleImage(modules[static_cast<size_t>(index)].image)
                             : QPixmap());
  caption_->setText(L("Clean Done"));
  settings::UIUtil::setTextAttribute(caption_, settings::UIInfo::nsMyUI("module_header_font"), Qt::AlignCenter);
  cleanSizeTextField_->setText(QString::fromStdString(byteCountText(shell::CleanDoneHandOver::cleanSize)));
  settings::UIUtil::setTextAttribute(cleanSizeTextField_, settings::UIInfo::nsMyUI("module_title_font"),
                                     Qt::AlignCenter);
}

RightBottomCleanDoneViewController::RightBottomCleanDoneViewController(QWidget* parent)
    : RightBottomViewController(parent), backBtn_(new QPushButton(this)) {
  setObjectName(QStringLiteral("cleanDoneView"));
  backBtn_->setMinimumSize(140, 36);
  connect(backBtn_, &QPushButton::clicked, this, &RightBottomCleanDoneViewController::doneAction);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(backBtn_, 0, Qt::AlignHCenter);
  layout->addStretch();
}

void RightBottomCleanDoneViewController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  settings::UIUtil::setBtnAttribute(backBtn_, L("Back"), settings::UIInfo::nsMyUI("detail_scan_button_font"));
}

void RightBottomCleanDoneViewController::doneAction() {
  auto* half = parentViewController();
  auto* split = half ? qobject_cast<shell::RightSplitController*>(half->parentViewController()) : nullptr;
  if (split == nullptr) return;
  split->cleanDoneViewTransition(false, shell::CleanDoneHandOver::moduleIndex, 0, 0);
}

}  // namespace pages
