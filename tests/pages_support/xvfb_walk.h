#pragma once
// One end-to-end walk through the real application on an X server of its
// own (run under xvfb-run by sweepora_xvfb_walk in CMake). The walk gets:
// - HOME, the XDG folders and the system root in a temporary folder (the
//   home holds only the fixture tree the walk writes with writeFile/makeDir;
//   the XDG folders lie beside it, so Qt's caches stay out of ~/.cache);
// - the QApplication on that server (QT_QPA_PLATFORM=xcb), the page statics
//   reset, and the laid-out bundle beside the binary, as the program has;
// - a FakeWorkspace (links and revealed files are recorded; nothing starts),
//   and clean requests for the root helper refused;
// - launch(): the real window through shell::launchApplication;
// - clicks, hovers and waits that run the event loop (and with it the main
//   queue), and screenshots saved as PNG into the walk's artifact folder.
// Make it first thing in the test, before any Qt object. Main thread only.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QModelIndex>
#include <QPoint>

#include "pages_support/fake_dialogs.h"
#include "pages_support/fake_workspace.h"
#include "shell/application.h"
#include "support/temp_dir.h"

class QAbstractItemView;
class QApplication;
class QMainWindow;
class QWidget;

namespace shell {
class LeftTableViewController;
class RightSplitController;
}  // namespace shell

namespace pagetest {

class XvfbWalk {
 public:
  // Screenshots go to `artifactDir` (made as needed); walks built with
  // sweepora_xvfb_walk pass SWEEPORA_WALK_ARTIFACT_DIR.
  explicit XvfbWalk(std::filesystem::path artifactDir);
  ~XvfbWalk();
  XvfbWalk(const XvfbWalk&) = delete;
  XvfbWalk& operator=(const XvfbWalk&) = delete;

  std::filesystem::path home() const { return system_.home(); }
  std::filesystem::path root() const { return system_.root(); }
  // Below the home folder; parent folders are made. The full path.
  std::filesystem::path writeFile(std::string_view relative, std::string_view content = {}) const;
  std::filesystem::path makeDir(std::string_view relative) const;

  // Replaces the real alerts and folder chooser with scripted ones.
  FakeDialogs& useFakeDialogs();
  FakeWorkspace& workspace() { return *workspace_; }

  // Starts the application; its window is on screen when this returns.
  shell::Application& launch();
  QMainWindow* window() const;
  shell::LeftTableViewController* sidebar() const;
  shell::RightSplitController* split() const;

  // Runs the event loop until `done` holds; false after `timeout`.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs the event loop for a while.
  void pump(std::chrono::milliseconds time = std::chrono::milliseconds(50));
  // The page names both halves show once their slides are over (top, then
  // bottom); "still sliding" or "also visible" when the look is wrong.
  std::vector<std::string> shownPages();
  // The page the top (0) or bottom (1) half shows.
  shell::ViewController* shownPage(int half) const;

  // Left click at `at` (the centre by default), then the event loop runs.
  void click(QWidget* widget, std::optional<QPoint> at = std::nullopt);
  void clickItem(QAbstractItemView* view, const QModelIndex& index);
  void clickSidebarRow(int row);
  // Moves the pointer over the point (the centre by default).
  void hover(QWidget* widget, std::optional<QPoint> at = std::nullopt);
  void hoverItem(QAbstractItemView* view, const QModelIndex& index);
  // Presses button `button` of the next modal alert once it is up (for the
  // real dialogs), saving a screenshot of it first when `shotName` is given.
  void answerNextAlert(int button, std::string shotName = {});

  // Saves the widget (the main window by default) as "<name>.png" and
  // returns the path. A missing, empty or single-colour picture fails the
  // test: an empty view is a bug.
  std::filesystem::path shot(const std::string& name, QWidget* widget = nullptr);

 private:
  struct Environment;
  testsupport::FakeSystem system_;
  std::unique_ptr<Environment> environment_;  // HOME and XDG set before Qt starts
  std::filesystem::path artifactDir_;
  std::unique_ptr<QApplication> qtApp_;
  std::unique_ptr<FakeWorkspace> workspace_;
  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<shell::Application> app_;
};

}  // namespace pagetest
