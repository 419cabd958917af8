// The application end to end, on a real X server (Xvfb): the real window
// from the laid-out bundle, with a private home and XDG folders and a fake
// workspace. It clicks two sidebar rows, reads the pages both halves show
// once their slides have ended, and keeps a picture of the window in
// tests/artifacts.
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "model/page_table.h"
#include "platform/resources/bundle.h"
#include "settings/setting_info.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "support/temp_dir.h"

namespace {

class FakeWorkspace : public QObject {
  Q_OBJECT

 public:
  FakeWorkspace() {
    QDesktopServices::setUrlHandler("https", this, "open");
    QDesktopServices::setUrlHandler("http", this, "open");
  }
  ~FakeWorkspace() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }
  std::vector<std::string> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

TEST(ShellEndToEnd, ClicksTwoModulesAndKeepsAPictureOfTheWindow) {
  testsupport::TempDir home;
  ::setenv("HOME", home.str().c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const std::string folder = home.str() + "/" + name;
    std::filesystem::create_directories(folder);
    ::setenv(name, folder.c_str(), 1);
  }
  ASSERT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb") << "runs under Xvfb, see shell.EndToEndUnderXvfb";
  int argc = 1;
  char name[] = "Sweepora";
  char* argv[] = {name, nullptr};
  QApplication qtApp(argc, argv);
  FakeWorkspace workspace;

  // The bundle is found the way the program finds it: beside the binary.
  ASSERT_EQ(std::filesystem::canonical(platform::Bundle::main().resourcePath()),
            std::filesystem::canonical(SWEEPORA_BUNDLE_DIR));
  auto app = shell::launchApplication(shell::makeTrayStatusItem(), {.crashReporting = false});
  QMainWindow* window = app->windowController->mainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(workspace.opened, std::vector<std::string>{settings::SettingInfo::valueOf("install_link")});

  auto* root = qobject_cast<shell::RootViewController*>(window->centralWidget());
  auto* sidebar = qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
  auto* split = qobject_cast<shell::RightSplitController*>(root->childViewController(1));
  ASSERT_TRUE(sidebar && split);
  auto shownPages = [&] {
    std::vector<std::string> names;
    for (shell::TabSwitchController* half : {static_cast<shell::TabSwitchController*>(split->rightTopController()),
                                             static_cast<shell::TabSwitchController*>(split->rightBottomController())}) {
      if (!QTest::qWaitFor([&] { return !half->isAnimating(); })) return std::vector<std::string>{"still sliding"};
      for (shell::ViewController* page : half->childViewControllers())
        if (page->isVisible() && page != half->shownPage()) names.push_back("also visible");
      names.push_back(model::PageTable::pageName(half->shownIndex()).value_or("?"));
    }
    return names;
  };
  auto click = [&](int row) {
    QRect cell = sidebar->moduleView()->visualRect(sidebar->moduleView()->model()->index(row, 0));
    QTest::mouseClick(sidebar->moduleView()->viewport(), Qt::LeftButton, {}, cell.center());
  };
  EXPECT_EQ(shownPages(), (std::vector<std::string>{"System Status Overview", "System Status Overview"}));

  click(2);
  EXPECT_EQ(shownPages(), (std::vector<std::string>{"Junk File Overview", "Junk File Overview"}));
  click(9);
  EXPECT_EQ(shownPages(), (std::vector<std::string>{"Shredder Overview", "Shredder Overview"}));
  EXPECT_EQ(sidebar->currentRow(), 9);

  std::filesystem::create_directories(SWEEPORA_ARTIFACT_DIR);
  const QString picture = QStringLiteral(SWEEPORA_ARTIFACT_DIR "/shell_end_to_end.png");
  const QImage image = window->grab().toImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(picture));
  EXPECT_EQ(QImage(picture).size(), window->size() * window->devicePixelRatio());
  app.reset();
}

}  // namespace

#include "shell_e2e_test.moc"
