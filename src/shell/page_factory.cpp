#include "shell/page_factory.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/language_bundle.h"
#include "model/page_table.h"
#include "pages/status/status_top_overview_contoller.h"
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

}  // namespace

ViewController* makeTopPage(int64_t index) {
  if (nameOf(index) == "System Status Overview") return new pages::status::StatusTopOverviewContoller();
  return new PlaceholderPage(nameOf(index), true);
}

ViewController* makeBottomPage(int64_t index) { return new PlaceholderPage(nameOf(index), false); }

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
