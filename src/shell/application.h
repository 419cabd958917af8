#pragma once
// Starting Sweepora on a QApplication that exists: the main queue joins the
// Qt event loop, the application delegate is made, the storyboard builds the
// main window, the window is shown and the delegate's launch steps run.
// The returned object holds all of it; destroying it closes the window,
// ends the delegate and takes the main queue back, in that order.
//
// applicationMain() is the whole program, given its pages: it makes the
// QApplication, starts the application with the desktop's tray and crash
// reporting, and runs the event loop until the user quits.
#include <memory>

#include "shell/app_delegate.h"
#include "shell/main_queue_bridge.h"
#include "shell/main_window_controller.h"
#include "shell/status_item.h"

namespace shell {

struct Application {
  std::unique_ptr<MainQueueBridge> mainQueue;
  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<mainWindowController> windowController;

  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();
};

std::unique_ptr<Application> launchApplication(std::unique_ptr<StatusItem> statusItem, AppDelegate::Options options);

int applicationMain(int argc, char** argv, PageCatalog pages);

}  // namespace shell
