#include "shell/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "settings/setting_info.h"
#include "settings/widgets/localized_text.h"
#include "shell/app_delegate.h"

namespace shell {
namespace {

using settings::L;

using Action = void (AppDelegate::*)(QObject*);

const char* const kEnglishTitle = "englishTitle";

// The six interface languages by their own names; the delegate matches
// these titles exactly.
constexpr const char* kLanguageTitles[] = {"English", "日本語", "Français", "Español", "Deutsch", "繁體中文"};

void setEnglishTitle(QAction* item, const QString& english) {
  item->setProperty(kEnglishTitle, english);
  item->setText(L(english.toStdString()));
}

QMenu* addMenu(QMenuBar& bar, const QString& english) {
  auto* menu = bar.addMenu(QString());
  setEnglishTitle(menu->menuAction(), english);
  return menu;
}

QAction* addItem(QMenu& menu, const char* english, AppDelegate& delegate, Action action) {
  QAction* item = menu.addAction(QString());
  setEnglishTitle(item, QString::fromUtf8(english));
  QObject::connect(item, &QAction::triggered, &delegate, [&delegate, action, item] { (delegate.*action)(item); });
  return item;
}

template <class F>
void forEachItem(QMenu& menu, const F& visit) {
  for (QAction* item : menu.actions()) {
    visit(item);
    if (QMenu* sub = item->menu()) forEachItem(*sub, visit);
  }
}

}  // namespace

void buildMainMenu(QMenuBar& bar, AppDelegate& delegate) {
  QMenu* app = addMenu(bar, QString::fromStdString(settings::SettingInfo::valueOf("product_name")));
  QAction* quit = app->addAction(QString());
  setEnglishTitle(quit, "Quit");
  quit->setShortcut(QKeySequence::Quit);
  quit->setMenuRole(QAction::QuitRole);
  QObject::connect(quit, &QAction::triggered, qApp, &QApplication::quit);

  QMenu* configure = addMenu(bar, "Configure");
  addItem(*configure, "Configure...", delegate, &AppDelegate::configureAction)->setMenuRole(QAction::NoRole);
  QMenu* language = configure->addMenu(QString());
  setEnglishTitle(language->menuAction(), "Language");
  for (const char* title : kLanguageTitles) {
    QAction* item = language->addAction(QString::fromUtf8(title));
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, &delegate, [&delegate, item] { delegate.languageAction(item); });
  }

  QMenu* help = addMenu(bar, "Help");
  addItem(*help, "Help", delegate, &AppDelegate::helpAction);
  addItem(*help, "Support", delegate, &AppDelegate::supportAction);
  addItem(*help, "Feedback", delegate, &AppDelegate::feedbackAction);
  addItem(*help, "Check for Update", delegate, &AppDelegate::checkForUpdateAction);
  help->addSeparator();
  addItem(*help, "Home Page", delegate, &AppDelegate::homeAction);
  addItem(*help, "Product Page", delegate, &AppDelegate::productAction);
  addItem(*help, "Facebook", delegate, &AppDelegate::fackbookAction);
  addItem(*help, "Buy", delegate, &AppDelegate::buyAction);
}

void retranslateMainMenu(QMenuBar& bar) {
  for (QAction* top : bar.actions()) {
    if (!englishTitle(top).isEmpty()) setEnglishTitle(top, englishTitle(top));
    if (QMenu* menu = top->menu())
      forEachItem(*menu, [](QAction* item) {
        if (!englishTitle(item).isEmpty()) setEnglishTitle(item, englishTitle(item));
      });
  }
}

QString englishTitle(const QAction* item) {
  return item == nullptr ? QString() : item->property(kEnglishTitle).toString();
}

void hideMenuItems(QMenuBar& bar, const QString& menu, const QString& item) {
  for (QAction* top : bar.actions()) {
    if (!englishTitle(top).contains(menu) || top->menu() == nullptr) continue;
    for (QAction* entry : top->menu()->actions())
      if (englishTitle(entry).contains(item)) entry->setVisible(false);
  }
}

}  // namespace shell
