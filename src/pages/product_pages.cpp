#include "pages/product_pages.h"

#include <QDialog>
#include <QVBoxLayout>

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
