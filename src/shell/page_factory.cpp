#include "shell/page_factory.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/language_bundle.h"
#include "model/page_table.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/modules/detail/detail_pages.h"
#include "pages/modules/privacy/privacy_page_makers.h"
#include "pages/overview/overview_page_makers.h"
#include "pages/status/status_page_makers.h"
#include "pages/status/status_view_controller.h"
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
    pages::addPrivacyPageMakers(table);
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
  auto* window = new QDialog();
  window->setObjectName("Configure");
  window->setWindowTitle(L("Configure"));
  auto* buttons = new QDialogButtonBox(window);
  QPushButton* ok = buttons->addButton(L("OK"), QDialogButtonBox::AcceptRole);
  QObject::connect(ok, &QPushButton::clicked, window, &QDialog::accept);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(new settings::LanguageController(window));
  layout->addWidget(buttons);
  return window;
}

}  // namespace shell
