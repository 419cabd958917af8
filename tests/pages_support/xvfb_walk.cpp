#include "pages_support/xvfb_walk.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/page_table.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"
#include "pages/product_pages.h"
#include "pages_support/event_loop.h"
#include "pages_support/page_statics.h"
#include "platform/core/dispatch.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "shell/status_item.h"
#include "shell/tab_switch_controller.h"
#include "support/scoped_env.h"

namespace pagetest {

namespace fs = std::filesystem;

// Sets HOME and the XDG folders for the walk and puts the old values back.
struct XvfbWalk::Environment {
  explicit Environment(const testsupport::FakeSystem& system) {
    const fs::path xdg = system.dir().path() / "xdg";
    set("HOME", system.home());
    set("XDG_CONFIG_HOME", xdg / "config");
    set("XDG_DATA_HOME", xdg / "data");
    set("XDG_CACHE_HOME", xdg / "cache");
    set("XDG_STATE_HOME", xdg / "state");
    set("XDG_RUNTIME_DIR", xdg / "runtime");
    ::chmod((xdg / "runtime").c_str(), 0700);
  }
  void set(const std::string& name, const fs::path& folder) {
    fs::create_directories(folder);
    env.set(name, folder.string());
  }
  testsupport::ScopedEnv env;
};

namespace {

int gArgc = 1;
char gName[] = "Sweepora";
char* gArgv[] = {gName, nullptr};

}  // namespace

XvfbWalk::XvfbWalk(fs::path artifactDir)
    : environment_(std::make_unique<Environment>(system_)), artifactDir_(std::move(artifactDir)) {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if (platformName == nullptr || std::string_view(platformName) != "xcb")
    throw std::runtime_error("a walk runs under Xvfb with QT_QPA_PLATFORM=xcb (see sweepora_xvfb_walk)");
  qtApp_ = std::make_unique<QApplication>(gArgc, gArgv);
  platform::dispatch::drainMain();  // this thread owns the main queue
  resetPageStatics();
  workspace_ = std::make_unique<FakeWorkspace>();
  pages::Workspace::setCurrentForTesting(workspace_.get());
  refuseHelperRequests();
  fs::create_directories(artifactDir_);
}

XvfbWalk::~XvfbWalk() {
  app_.reset();
  pages::Dialogs::setCurrentForTesting(nullptr);
  pages::Workspace::setCurrentForTesting(nullptr);
  dialogs_.reset();
  workspace_.reset();
  resetPageStatics();
  qtApp_.reset();
}

fs::path XvfbWalk::writeFile(std::string_view relative, std::string_view content) const {
  return system_.dir().writeFile((fs::path("home") / "tester" / relative).string(), content);
}

fs::path XvfbWalk::makeDir(std::string_view relative) const {
  return system_.dir().makeDir((fs::path("home") / "tester" / relative).string());
}

FakeDialogs& XvfbWalk::useFakeDialogs() {
  if (!dialogs_) dialogs_ = std::make_unique<FakeDialogs>();
  pages::Dialogs::setCurrentForTesting(dialogs_.get());
  return *dialogs_;
}

shell::Application& XvfbWalk::launch() {
  app_ = shell::launchApplication(shell::makeTrayStatusItem(), {.crashReporting = false, .pages = pages::productPages()});
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
  return *app_;
}

QMainWindow* XvfbWalk::window() const { return app_ ? app_->windowController->mainWindow() : nullptr; }

shell::LeftTableViewController* XvfbWalk::sidebar() const {
  auto* root = window() ? qobject_cast<shell::RootViewController*>(window()->centralWidget()) : nullptr;
  auto* left = root ? root->childViewController(0) : nullptr;
  return left ? qobject_cast<shell::LeftTableViewController*>(left->childViewController(0)) : nullptr;
}

shell::RightSplitController* XvfbWalk::split() const {
  auto* root = window() ? qobject_cast<shell::RootViewController*>(window()->centralWidget()) : nullptr;
  return root ? qobject_cast<shell::RightSplitController*>(root->childViewController(1)) : nullptr;
}

bool XvfbWalk::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return runEventsUntil(done, timeout);
}

void XvfbWalk::pump(std::chrono::milliseconds time) { runEventsFor(time); }

shell::ViewController* XvfbWalk::shownPage(int half) const {
  shell::RightSplitController* right = split();
  auto* tabs = right ? qobject_cast<shell::TabSwitchController*>(right->childViewController(half)) : nullptr;
  return tabs ? tabs->shownPage() : nullptr;
}

std::vector<std::string> XvfbWalk::shownPages() {
  std::vector<std::string> names;
  shell::RightSplitController* right = split();
  if (right == nullptr) return {"no window"};
  for (shell::TabSwitchController* half : {static_cast<shell::TabSwitchController*>(right->rightTopController()),
                                           static_cast<shell::TabSwitchController*>(right->rightBottomController())}) {
    if (!waitFor([&] { return !half->isAnimating(); })) return {"still sliding"};
    for (shell::ViewController* page : half->childViewControllers())
      if (page->isVisible() && page != half->shownPage()) names.push_back("also visible");
    names.push_back(model::PageTable::pageName(half->shownIndex()).value_or("?"));
  }
  return names;
}

void XvfbWalk::click(QWidget* widget, std::optional<QPoint> at) {
  if (widget == nullptr) {
    ADD_FAILURE() << "click on no widget";
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
  pump();
}

void XvfbWalk::clickItem(QAbstractItemView* view, const QModelIndex& index) {
  if (view == nullptr || !index.isValid()) {
    ADD_FAILURE() << "click on no item";
    return;
  }
  view->scrollTo(index);
  click(view->viewport(), view->visualRect(index).center());
}

void XvfbWalk::clickSidebarRow(int row) {
  shell::LeftTableViewController* left = sidebar();
  if (left == nullptr) {
    ADD_FAILURE() << "no sidebar";
    return;
  }
  clickItem(left->moduleView(), left->moduleView()->model()->index(row, 0));
}

void XvfbWalk::hover(QWidget* widget, std::optional<QPoint> at) {
  if (widget == nullptr) {
    ADD_FAILURE() << "hover over no widget";
    return;
  }
  QTest::mouseMove(widget, at.value_or(widget->rect().center()));
  pump();
}

void XvfbWalk::hoverItem(QAbstractItemView* view, const QModelIndex& index) {
  if (view == nullptr || !index.isValid()) {
    ADD_FAILURE() << "hover over no item";
    return;
  }
  view->scrollTo(index);
  hover(view->viewport(), view->visualRect(index).center());
}

void XvfbWalk::answerNextAlert(int button, std::string shotName) {
  auto* poll = new QTimer(qtApp_.get());
  QObject::connect(poll, &QTimer::timeout, poll, [this, poll, button, shotName] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll->deleteLater();
    poll->stop();
    if (!shotName.empty()) shot(shotName, box);
    if (button < 0 || button >= box->buttons().size()) {
      ADD_FAILURE() << "the alert has no button " << button;
      box->reject();
      return;
    }
    box->buttons().at(button)->click();
  });
  poll->start(20);
}

fs::path XvfbWalk::shot(const std::string& name, QWidget* widget) {
  if (widget == nullptr) widget = window();
  const fs::path path = artifactDir_ / (name + ".png");
  if (widget == nullptr) {
    ADD_FAILURE() << "no window to take " << name << " of";
    return path;
  }
  pump(std::chrono::milliseconds(20));  // pending paints first
  const QImage image = widget->grab().toImage();
  EXPECT_FALSE(image.isNull()) << name;
  EXPECT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
  // A single colour all over is an empty view.
  bool varied = false;
  const QRgb first = image.isNull() ? 0 : image.pixel(0, 0);
  for (int y = 0; y < image.height() && !varied; y += 4)
    for (int x = 0; x < image.width() && !varied; x += 4) varied = image.pixel(x, y) != first;
  EXPECT_TRUE(varied) << name << " shows one colour only";
  return path;
}

}  // namespace pagetest
