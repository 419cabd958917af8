// The application delegate: the first launch, the status item with its
// popover and dock menu, reopening the main window, the menu's links and the
// language choice with the refresh it causes.
#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "platform/resources/plist.h"
#include "settings/setting_info.h"
#include "settings/switch_language_service.h"
#include "shell/main_menu.h"
#include "shell_fixture.h"

namespace {

using shell::TransitionOption;

class AppDelegateTest : public shelltest::ShellTest {
 protected:
  QMenuBar& menuBar(const shell::Application& app) const { return *app.windowController->mainWindow()->menuBar(); }

  // The main-menu item with this English title (or, for the languages, this
  // title), searched through every submenu.
  QAction* item(const shell::Application& app, const QString& title) const {
    QAction* found = nullptr;
    std::function<void(QMenu*)> visit = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        if (shell::englishTitle(a) == title || (shell::englishTitle(a).isEmpty() && a->text() == title)) found = a;
        if (a->menu()) visit(a->menu());
      }
    };
    for (QAction* top : menuBar(app).actions()) {
      if (shell::englishTitle(top) == title) found = top;
      if (top->menu()) visit(top->menu());
    }
    return found;
  }
};

TEST_F(AppDelegateTest, FirstLaunchStoresTheFlagAndOpensTheInstallLinkOnce) {
  auto first = launch();
  first.reset();
  auto second = launch();

  EXPECT_TRUE(platform::UserDefaults::standard().boolean("HasLaunchedOnce"));
  platform::UserDefaults reread(platform::UserDefaults::standard().filePath());
  EXPECT_TRUE(reread.boolean("HasLaunchedOnce"));
  EXPECT_EQ(workspace_.opened, std::vector<std::string>{settings::SettingInfo::valueOf("install_link")});
  auto events = loggedEvents("First Launch");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"attributes\":{\"model\":"), std::string::npos) << events[0];
}

TEST_F(AppDelegateTest, StatusItemTogglesThePopoverAndLeavingTheApplicationClosesIt) {
  auto app = launch();
  shell::Popover& popover = app->delegate->popover();
  EXPECT_FALSE(statusItem_->image.isNull());
  ASSERT_EQ(statusItem_->menu, &app->delegate->dockMenu());
  EXPECT_EQ(app->delegate->dockMenu().title(), "MyMenu");
  ASSERT_EQ(app->delegate->dockMenu().actions().size(), 1);
  EXPECT_EQ(app->delegate->dockMenu().actions()[0]->text(), "abc");
  app->delegate->dockMenu().actions()[0]->trigger();  // does nothing
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
  ASSERT_NE(popover.contentViewController(), nullptr);

  statusItem_->click();
  EXPECT_TRUE(popover.isShown());
  statusItem_->click();
  EXPECT_FALSE(popover.isShown());

  statusItem_->click();
  emit app_->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(popover.isShown());
  // The click on the icon that made the application inactive arrives next:
  // it must not open the popover again.
  statusItem_->click();
  EXPECT_FALSE(popover.isShown());
  emit app_->applicationStateChanged(Qt::ApplicationInactive);  // closed already: nothing
  EXPECT_FALSE(popover.isShown());
}

TEST_F(AppDelegateTest, WithoutATrayClosingTheWindowQuits) {
  auto app = launch(/*tray=*/false);
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
  EXPECT_TRUE(statusItem_->image.isNull());
  statusItem_->click();
  EXPECT_FALSE(app->delegate->popover().isShown());
}

TEST_F(AppDelegateTest, ReopenBringsTheClosedMainWindowBack) {
  auto app = launch();
  QMainWindow* window = app->windowController->mainWindow();
  window->close();
  ASSERT_FALSE(window->isVisible());
  EXPECT_TRUE(app->delegate->applicationShouldHandleReopen(true));
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(app->delegate->applicationShouldHandleReopen(false));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, EditionMenusHideTheLanguageItemOnly) {
  auto app = launch();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->windowController->mainWindow()));
  ASSERT_TRUE(waitFor([&] { return !item(*app, "Language")->isVisible(); }));
  EXPECT_TRUE(item(*app, "Product Page")->isVisible());  // "DistributionName" lacks "abc"
  EXPECT_TRUE(item(*app, "Configure...")->isVisible());
}

TEST_F(AppDelegateTest, MenuLinksOpenTheEditionsAddressesOrTheLanguagesOwn) {
  auto app = launch();
  workspace_.opened.clear();
  const std::vector<std::pair<QString, std::string>> links = {
      {"Help", "help_link"},         {"Support", "support_link"}, {"Feedback", "feedback_link"},
      {"Check for Update", "checkForUpdate_link"}, {"Home Page", "home_link"},
      {"Product Page", "product_link"}, {"Facebook", "facebook_link"}, {"Buy", "buy_link"},
  };
  std::vector<std::string> expected;
  for (const auto& [title, key] : links) {
    QAction* action = item(*app, title);
    ASSERT_NE(action, nullptr) << title.toStdString();
    action->trigger();
    expected.push_back(settings::SettingInfo::valueOf(key));
  }
  EXPECT_EQ(workspace_.opened, expected);

  // A language table may give a link its own address; only web links open.
  testsupport::TempDir dir;
  dir.makeDir("xx.lproj");
  ASSERT_TRUE(platform::plist::writeFile(
      dir.str() + "/xx.lproj/English.strings",
      platform::plist::Dictionary{{settings::SettingInfo::valueOf("help_link"), "https://sweepora.example/xx/help"},
                                  {settings::SettingInfo::valueOf("buy_link"), "file:///etc/passwd"}},
      platform::plist::Format::Xml));
  model::LanguageBundle::set(platform::Bundle(dir.str()).localizationBundle("xx"));
  workspace_.opened.clear();
  item(*app, "Help")->trigger();
  item(*app, "Buy")->trigger();
  EXPECT_EQ(workspace_.opened, std::vector<std::string>{"https://sweepora.example/xx/help"});
}

TEST_F(AppDelegateTest, ChoosingALanguageRefreshesTheSidebarAndReturnsToSystemStatus) {
  auto app = launch();
  auto* sidebar = sidebarOf(*app);
  auto* split = splitOf(*app);
  sidebar->shouldSelectRow(2);
  ASSERT_EQ(split->currentRightTopController(), "Junk File Overview");
  QAction* english = item(*app, "English");
  QAction* german = item(*app, "Deutsch");
  english->trigger();

  german->trigger();

  EXPECT_EQ(settings::SwitchLanguageService::userLanguage(), "de");
  EXPECT_FALSE(english->isChecked());
  EXPECT_TRUE(german->isChecked());
  EXPECT_EQ(app->delegate->lastMenuItem(), german);
  const auto de = platform::Bundle::main().localizationBundle("de");
  ASSERT_TRUE(de);
  EXPECT_EQ(sidebar->cellForRow(2)->textLabel()->text().toStdString(), de->localizedString("Junk File", "English"));
  EXPECT_EQ(item(*app, "Help")->text().toStdString(), de->localizedString("Help", "English"));
  EXPECT_EQ(split->currentRightTopController(), "System Status Overview");
  EXPECT_EQ(split->currentRightBottomController(), "System Status Overview");
  EXPECT_EQ(split->rightTopController()->lastTransition()->option, TransitionOption::slideLeft);
  EXPECT_EQ(sidebar->currentRow(), 0);
  EXPECT_TRUE(sidebar->moduleView()->selectionModel()->isRowSelected(0, {}));

  // Already on System Status Overview: no switch, the page re-reads texts.
  german->trigger();
  EXPECT_TRUE(german->isChecked());
  EXPECT_EQ(split->rightTopController()->lastTransition()->option, TransitionOption::slideLeft);
  ASSERT_TRUE(waitFor([&] { return loggedEvents("LanguageEvent").size() == 3; }));
  const auto events = loggedEvents("LanguageEvent");
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& line) {
                            return line.find("\"title\":\"Deutsch ChangePath Button\"") != std::string::npos;
                          }),
            2);
}

TEST_F(AppDelegateTest, MenuTitlesAreTranslatedInEveryLanguage) {
  auto app = launch();
  std::vector<QString> titles;
  std::function<void(QMenu*)> visit = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (!shell::englishTitle(a).isEmpty()) titles.push_back(shell::englishTitle(a));
      if (a->menu()) visit(a->menu());
    }
  };
  for (QAction* top : menuBar(*app).actions()) {
    titles.push_back(shell::englishTitle(top));
    visit(top->menu());
  }
  titles.push_back("Launch " + QString::fromStdString(model::AppModuleService::fileName()));
  ASSERT_GE(titles.size(), 12u);
  for (const char* code : {"en", "ja", "fr", "es", "de", "zh-Hant"}) {
    auto table = platform::plist::readFile(platform::Bundle::main().resourcePath() + "/" + code +
                                           ".lproj/English.strings");
    ASSERT_TRUE(table && table->dictionary()) << code;
    for (const QString& title : titles)
      EXPECT_NE(table->dictionary()->string(title.toStdString()), nullptr) << code << ": " << title.toStdString();
  }
}

}  // namespace
