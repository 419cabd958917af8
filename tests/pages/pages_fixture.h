#pragma once
// The world of one page test until the shared page harness is in: the
// shipped bundle, user defaults and home in a temporary folder, the main
// queue joined to the Qt event loop, page switches at once, scripted
// dialogs and a recording workspace, and a Junk File catalogue entry the
// test fills with files of its own.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "pages/framework/clean_done_hand_over.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"
#include "platform/services/analytics.h"
#include "platform/resources/bundle.h"
#include "platform/core/dispatch.h"
#include "platform/resources/user_defaults.h"
#include "settings/qt_app.h"
#include "settings/switch_language_service.h"
#include "shell/main_queue_bridge.h"
#include "shell/right_split_controller.h"
#include "shell/tab_switch_controller.h"
#include "support/temp_dir.h"

namespace pagestest {

inline constexpr int64_t kJunk = 2;

// Takes the links the application opens instead of a browser.
class LinkCatcher : public QObject {
  Q_OBJECT

 public:
  LinkCatcher();
  ~LinkCatcher() override;
  std::vector<std::string> opened;

 public slots:
  void open(const QUrl& url);
};

class ScriptedDialogs : public pages::Dialogs {
 public:
  int runModal(QWidget*, const pages::DialogText& text) override {
    shown.push_back(text);
    if (answers.empty()) return 0;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void chooseFolder(QWidget*, const QString&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
  std::deque<int> answers;
  std::vector<pages::DialogText> shown;
};

class RecordingWorkspace : public pages::Workspace {
 public:
  bool revealFile(const std::string& path) override {
    revealed.push_back(path);
    return answer;
  }
  bool answer = true;
  std::vector<std::string> revealed;
};

// A file node; `children` make it a folder.
inline model::FolderInfoPtr node(const std::string& name, int64_t size = 1, int64_t checked = 0,
                                 std::vector<model::FolderInfoPtr> children = {}) {
  auto n = model::FolderInfo::make({.name = name, .size = size, .url = platform::Url::fileURLWithPath("/data/" + name)});
  n->checked = checked;
  n->children = std::move(children);
  for (size_t i = 0; i < n->children.size(); ++i) n->children[i]->findex = static_cast<int64_t>(i);
  if (!n->children.empty()) n->isFolder = true;
  return n;
}

inline model::Category category(const std::string& title, std::vector<model::FolderInfoPtr> files, int64_t size = 0) {
  model::Category c;
  c.title = title;
  c.size = size;
  for (size_t i = 0; i < files.size(); ++i) files[i]->findex = static_cast<int64_t>(i);
  c.files = std::move(files);
  c.state = model::AppModuleService::calculateParentState(c.files);
  return c;
}

class PagesTest : public ::testing::Test {
 protected:
  PagesTest() {
    platform::Bundle::setMainResourcePathForTesting(std::string(SWEEPORA_SOURCE_DIR) + "/resources");
    platform::UserDefaults::setStandardFileForTesting((system_.dir().path() / "defaults.plist").string());
    platform::analytics::setLogFileForTesting((system_.dir().path() / "analytics.log").string());
    platform::dispatch::drainMain();
    resetStatics();
    shell::TabSwitchController::setAnimationDuration(0);
    pages::Dialogs::setCurrentForTesting(&dialogs_);
    pages::Workspace::setCurrentForTesting(&workspace_);
  }
  ~PagesTest() override {
    pages::Dialogs::setCurrentForTesting(nullptr);
    pages::Workspace::setCurrentForTesting(nullptr);
    resetStatics();
    shell::TabSwitchController::setAnimationDuration(250);
    platform::Bundle::setMainResourcePathForTesting("");
    platform::UserDefaults::setStandardFileForTesting("");
    platform::analytics::setLogFileForTesting("");
  }

  static void resetStatics() {
    model::AppModuleService::resetForTesting();
    model::LanguageBundle::set(std::nullopt);
    settings::SwitchLanguageService::bundle.reset();
    shell::RightSplitController::resetViewStatusForTesting();
    pages::CleanDoneHandOver::moduleIndex = 0;
    pages::CleanDoneHandOver::cleanSize = 0;
  }

  // Junk File's categories replaced by `categories`.
  static std::vector<model::Category>& setJunk(std::vector<model::Category> categories) {
    auto& module = model::AppModuleService::appModules()[kJunk];
    module.categories = std::move(categories);
    return *module.categories;
  }
  static std::vector<model::Category>& junk() { return *model::AppModuleService::appModules()[kJunk].categories; }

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

  QApplication* app_ = settingstest::ensureQtApp();
  testsupport::FakeSystem system_;
  shell::MainQueueBridge mainQueue_;
  LinkCatcher links_;
  ScriptedDialogs dialogs_;
  RecordingWorkspace workspace_;
};

}  // namespace pagestest
