#pragma once
// The main menu of the main window: the application menu (Quit), "Configure"
// (the Configure window and the "Language" submenu of the six interface
// languages) and "Help" (the edition's links). Every item sends its action
// to the application delegate.
//
// Items are shown translated but are matched by their English titles, so an
// edition's menu adjustments work in every language; the language items
// keep their own names ("Deutsch", "日本語") in every language. GUI thread.
#include <QString>

class QAction;
class QMenuBar;

namespace shell {

class AppDelegate;

void buildMainMenu(QMenuBar& bar, AppDelegate& delegate);
// Re-titles every item in the chosen language.
void retranslateMainMenu(QMenuBar& bar);
// The item's English title; empty for an item outside the main menu.
QString englishTitle(const QAction* item);
// Hides, in every top-level menu whose English title contains `menu`, every
// item whose English title contains `item`.
void hideMenuItems(QMenuBar& bar, const QString& menu, const QString& item);

}  // namespace shell
