#include "settings/widgets/language_controller.h"

#include <array>
#include <string_view>
#include <utility>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "platform/core/notification_center.h"
#include "settings/switch_language_service.h"
#include "settings/widgets/localized_text.h"

namespace settings {
namespace {

// Menu titles, compared exactly and in this order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kChoices{{
    {"English", "en"},
    {"Japanese", "ja"},
    {"French", "fr"},
    {"Spanish", "es"},
    {"German", "de"},
    {"Chinese(Traditional)", "zh-Hant"},
}};

using settings::L;

}  // namespace

LanguageController::LanguageController(QWidget* parent)
    : QWidget(parent), menu_(new QMenu(this)), prompt_(new QLabel(this)), chooser_(new QPushButton(this)) {
  for (const auto& [title, code] : kChoices) {
    QAction* item = menu_->addAction(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    connect(item, &QAction::triggered, this, [this, item] { changeLanguageAction(item); });
  }
  chooser_->setMenu(menu_);
  prompt_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(chooser_, 0, Qt::AlignLeft);
  layout->addStretch();
  retranslate();
}

void LanguageController::retranslate() {
  setWindowTitle(L("Language"));
  prompt_->setText(L("Interface language:"));
  chooser_->setText(L("Language"));
}

void LanguageController::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void LanguageController::changeLanguageAction(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  const std::string title = item->text().toStdString();
  for (const auto& [choice, code] : kChoices) {
    if (title == choice) {
      SwitchLanguageService::setUserLanguage(code);
      break;
    }
  }
  platform::NotificationCenter::defaultCenter().post(model::AppModuleService::fileName() + "changeLanguage");
}

}  // namespace settings
