#include "pages/product_pages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "model/app_module_service.h"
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
#include "settings/widgets/language_controller.h"
#include "settings/widgets/localized_text.h"

namespace pages {
namespace {

using settings::L;

// The settings sheet, and below it the language choice (the menu's
// "Language" items are hidden in some editions). The sheet's Save or any
// close of the window ends its modal run.
QDialog* makeConfigureWindow() {
  auto* window = new QDialog();
  window->setObjectName("Configure");
  window->setWindowTitle(L("Configure"));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(new DuplicateAndSimilarController(window));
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

}  // namespace

shell::PageCatalog productPages() {
  shell::PageCatalog catalog;
  catalog.rows = {
      {*model::PageTable::childIndex(model::PageTable::kCleanDoneView),
       {[]() -> shell::ViewController* { return new RightTopCleanDoneViewController(); },
        []() -> shell::ViewController* { return new RightBottomCleanDoneViewController(); }}},
  };
  addOverviewPageMakers(catalog.rows);
  addDetailPageMakers(catalog.rows);
  addStatusDetailPageMakers(catalog.rows);
  addDuplicatePageMakers(catalog.rows);
  addPrivacyPageMakers(catalog.rows);
  addToolPageMakers(catalog.rows);
  catalog.statusPage = []() -> QWidget* { return new status::StatusViewController(); };
  catalog.configureWindow = makeConfigureWindow;
  return catalog;
}

}  // namespace pages
