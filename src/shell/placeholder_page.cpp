#include "shell/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/widget_style.h"

namespace shell {

using settings::L;

PlaceholderPage::PlaceholderPage(std::string pageName, bool top, QWidget* parent)
    : ViewController(parent), pageName_(std::move(pageName)), top_(top) {
  setObjectName(QString::fromStdString(pageName_));
  if (!top_) return;
  title_ = new QLabel(this);
  description_ = new QLabel(this);
  description_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 36, 40, 24);
  layout->setSpacing(10);
  layout->addWidget(title_);
  layout->addWidget(description_);
  layout->addStretch();
}

void PlaceholderPage::viewWillAppear() {
  ViewController::viewWillAppear();
  setBackgroundColor(this, settings::UIUtil::themeColor("right_main_view_color"));
  if (!top_) return;
  const int64_t moduleIndex =
      model::PageTable::viewNameConvertViewNumber(model::PageTable::stringDeleteOverviewOrDetail(pageName_).second);
  const auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= modules.size()) return;
  const model::Module& module = modules[static_cast<size_t>(moduleIndex)];
  const bool cleanDone = pageName_ == model::PageTable::kCleanDoneView;
  title_->setText(cleanDone ? QString() : L(module.title));
  settings::UIUtil::setTextAttribute(title_, settings::UIInfo::nsMyUI("module_title_font"));
  description_->setText(cleanDone ? QString()
                                  : L(module.description));
  settings::UIUtil::setTextAttribute(description_, settings::UIInfo::nsMyUI("category_description_font"));
}

}  // namespace shell
