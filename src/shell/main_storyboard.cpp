#include "shell/main_storyboard.h"

#include <QMainWindow>
#include <QMenuBar>

#include "model/page_table.h"
#include "shell/app_delegate.h"
#include "shell/bundle_image.h"
#include "shell/left_table_view_controller.h"
#include "shell/main_menu.h"
#include "shell/main_window_controller.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "shell/scroll_bar_look.h"
#include "shell/window_geometry.h"

namespace shell {
namespace {

constexpr int kSidebarWidth = 220;

RightSplitController* makeRightSplit(const PageCatalog& pages) {
  auto* split = new RightSplitController();
  auto* top = new RightTopTabSwitchController();
  auto* bottom = new RightBottomTabSwitchController();
  for (int64_t index = 0; index < model::PageTable::kPageCount; ++index) {
    top->addPage(makeTopPage(pages, index));
    bottom->addPage(makeBottomPage(pages, index));
  }
  split->addHalf(top);
  split->addHalf(bottom);
  return split;
}

}  // namespace

std::unique_ptr<mainWindowController> instantiateMainWindow(AppDelegate& delegate) {
  auto controller = std::make_unique<mainWindowController>();
  controller->windowWillLoad();

  auto window = std::make_unique<QMainWindow>();
  window->setObjectName("mainWindow");
  window->setWindowIcon(bundleIcon("AppIcon"));
  window->setMinimumSize(900, 600);
  window->resize(1040, 720);
  keepWindowGeometry(*window);
  setScrollBarLook(*window);
  buildMainMenu(*window->menuBar(), delegate);

  auto* root = new RootViewController();
  auto* left = new LeftTabSwitchController();
  left->setFixedWidth(kSidebarWidth);
  left->addPage(new LeftTableViewController());
  root->addSide(left);
  root->addSide(makeRightSplit(delegate.pages()));
  window->setCentralWidget(root);
  root->loadViewIfNeeded();

  controller->setMainWindow(std::move(window));
  return controller;
}

}  // namespace shell
