#pragma once
// The world of one shell test: the shipped bundle (source resources), with
// the user defaults, the usage log, the home folder and the system root in a
// temporary folder; a fake workspace that records the links it is asked to
// open instead of starting a browser; the platform's main queue joined to
// the Qt event loop; and every static the shell keeps back at its start.
// Page switches happen at once unless a test turns the slides back on.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "pages/product_pages.h"
#include "shell/clean_done_hand_over.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "platform/resources/user_defaults.h"
#include "platform/services/analytics.h"
#include "settings/qt_app.h"
#include "settings/switch_language_service.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/main_queue_bridge.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "shell/tab_switch_controller.h"
#include "support/temp_dir.h"

namespace shelltest {

// Stands in for the desktop's URL handler.
class FakeWorkspace : public QObject {
  Q_OBJECT

 public:
  FakeWorkspace();
  ~FakeWorkspace() override;
  std::vector<std::string> opened;

 public slots:
  void open(const QUrl& url);
};

// A status item whose clicks the test makes.
class FakeStatusItem : public shell::StatusItem {
 public:
  explicit FakeStatusItem(bool tray) : tray_(tray) {}
  bool hasButton() const override { return tray_; }
  void setImage(const QIcon& image) override { this->image = image; }
  void setAction(std::function<void()> action) override { action_ = std::move(action); }
  void setMenu(QMenu* menu) override { this->menu = menu; }
  QRect buttonGeometry() const override { return {200, 0, 24, 24}; }

  void click() {
    if (action_) action_();
  }
  QIcon image;
  QMenu* menu = nullptr;

 private:
  bool tray_;
  std::function<void()> action_;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    platform::Bundle::setMainResourcePathForTesting(std::string(SWEEPORA_SOURCE_DIR) + "/resources");
    platform::UserDefaults::setStandardFileForTesting((system_.dir().path() / "config" / "defaults.plist").string());
    platform::analytics::setLogFileForTesting(logPath());
    platform::dispatch::drainMain();  // this thread owns the main queue
    resetStatics();
    shell::TabSwitchController::setAnimationDuration(0);
  }
  ~ShellTest() override {
    resetStatics();
    shell::TabSwitchController::setAnimationDuration(250);
    platform::Bundle::setMainResourcePathForTesting("");
    platform::UserDefaults::setStandardFileForTesting("");
    platform::analytics::setLogFileForTesting("");
  }

  // The whole application, as the program starts it, with a fake status
  // item (kept in `statusItem_`) and no crash handler.
  std::unique_ptr<shell::Application> launch(bool tray = true) {
    auto item = std::make_unique<FakeStatusItem>(tray);
    statusItem_ = item.get();
    return shell::launchApplication(std::move(item), {.crashReporting = false, .pages = pages::productPages()});
  }
  static shell::RootViewController* rootOf(const shell::Application& app) {
    return qobject_cast<shell::RootViewController*>(app.windowController->mainWindow()->centralWidget());
  }
  static shell::LeftTableViewController* sidebarOf(const shell::Application& app) {
    return qobject_cast<shell::LeftTableViewController*>(rootOf(app)->childViewController(0)->childViewController(0));
  }
  static shell::RightSplitController* splitOf(const shell::Application& app) {
    return qobject_cast<shell::RightSplitController*>(rootOf(app)->childViewController(1));
  }

  std::string logPath() const { return (system_.dir().path() / "data" / "analytics.log").string(); }

  // Lines of the usage log that name the event.
  std::vector<std::string> loggedEvents(const std::string& name) const {
    std::vector<std::string> lines;
    std::ifstream in(logPath());
    for (std::string line; std::getline(in, line);)
      if (line.find("\"event\":\"" + name + "\"") != std::string::npos) lines.push_back(line);
    return lines;
  }

  // Runs Qt and the main queue until `done` holds (at most a few seconds).
  template <class Pred>
  bool waitFor(Pred done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > timeoutMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

 public:
  // For tests without the fixture: makes this thread the main one first.
  static void resetStaticsForTesting() {
    platform::dispatch::drainMain();
    resetStatics();
  }

 protected:
  static void resetStatics() {
    model::AppModuleService::resetForTesting();
    model::LanguageBundle::set(std::nullopt);
    settings::SwitchLanguageService::bundle.reset();
    shell::RightSplitController::resetViewStatusForTesting();
    shell::CleanDoneHandOver::moduleIndex = 0;
    shell::CleanDoneHandOver::cleanSize = 0;
  }

  QApplication* app_ = settingstest::ensureQtApp();
  testsupport::FakeSystem system_;
  shell::MainQueueBridge mainQueue_;
  FakeWorkspace workspace_;
  FakeStatusItem* statusItem_ = nullptr;
};

}  // namespace shelltest
