#include "shell/page_factory.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "model/page_table.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/modules/detail/detail_pages.h"
#include "pages/modules/duplicate/duplicate_and_similar_controller.h"
#include "pages/modules/duplicate/duplicate_page_makers.h"
#include "pages/modules/privacy/privacy_page_makers.h"
#include "pages/modules/shredder/tool_page_makers.h"
#include "pages/overview/overview_page_makers.h"
#include "pages/status/status_page_makers.h"
#include "pages/status/status_view_controller.h"
#include "platform/core/notification_center.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"
#include "settings/widgets/language_controller.h"
#include "settings/widgets/ui_util.h"
#include "shell/main_window_controller.h"
#include "shell/placeholder_page.h"

namespace shell {
namespace {

QString L(const char* english) { return QString::fromStdString(model::LanguageBundle::localized(english)); }

std::string nameOf(int64_t index) { return model::PageTable::pageName(index).value_or(""); }

PageMakerTable& testRows() {
  static PageMakerTable rows;
  return rows;
}

const PageMakers* rowFor(int64_t index) {
  if (auto it = testRows().find(index); it != testRows().end()) return &it->second;
  const auto& product = pageMakers();
  auto it = product.find(index);
  return it == product.end() ? nullptr : &it->second;
}

}  // namespace

const PageMakerTable& pageMakers() {
  static const PageMakerTable rows = [] {
    PageMakerTable table = {
        {*model::PageTable::childIndex(model::PageTable::kCleanDoneView),
         {[]() -> ViewController* { return new pages::RightTopCleanDoneViewController(); },
          []() -> ViewController* { return new pages::RightBottomCleanDoneViewController(); }}},
    };
    pages::addOverviewPageMakers(table);
    pages::addDetailPageMakers(table);
    pages::addStatusDetailPageMakers(table);
    pages::addDuplicatePageMakers(table);
    pages::addPrivacyPageMakers(table);
    pages::addToolPageMakers(table);
    return table;
  }();
  return rows;
}

void setPageMakersForTesting(PageMakerTable rows) { testRows() = std::move(rows); }

ViewController* makeTopPage(int64_t index) {
  const PageMakers* row = rowFor(index);
  return row && row->top ? row->top() : new PlaceholderPage(nameOf(index), true);
}

ViewController* makeBottomPage(int64_t index) {
  const PageMakers* row = rowFor(index);
  return row && row->bottom ? row->bottom() : new PlaceholderPage(nameOf(index), false);
}

QWidget* makeStatusViewController() { return new pages::status::StatusViewController(); }

QDialog* makeConfigureWindow() {
  // The settings sheet, and below it the language choice (the menu's
  // "Language" items are hidden in some editions). The sheet's Save or any
  // close of the window ends its modal run.
  auto* window = new QDialog();
  window->setObjectName("Configure");
  window->setWindowTitle(L("Configure"));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(new pages::DuplicateAndSimilarController(window));
  layout->addWidget(new settings::LanguageController(window));
  // A language chosen while the window is open relabels it too: queued, so
  // that the shell has taken up the new bundle first.
  auto& center = platform::NotificationCenter::defaultCenter();
  const platform::NotificationCenter::Token token = center.addObserver(
      model::AppModuleService::fileName() + "changeLanguage",
      [guard = QPointer<QDialog>(window)](const platform::Notification&) {
        if (guard == nullptr) return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard] {
              if (guard == nullptr) return;
              guard->setWindowTitle(L("Configure"));
              QEvent change(QEvent::LanguageChange);
              for (QWidget* child : guard->findChildren<QWidget*>()) QCoreApplication::sendEvent(child, &change);
            },
            Qt::QueuedConnection);
      });
  QObject::connect(window, &QObject::destroyed, [token] {
    platform::NotificationCenter::defaultCenter().removeObserver(token);
  });
  return window;
}

}  // namespace shell
