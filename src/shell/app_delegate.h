#pragma once
// AppDelegate is the application's delegate: it owns the status item (the
// tray icon) with its popover, the dock menu (shown as the tray icon's
// context menu) and the monitor that closes the popover, runs the launch
// steps (crash reporting, the first-launch link) and receives the main
// menu's actions: the edition's links, the language choice and Configure.
//
// The application creates one before the main window and keeps it until the
// process ends; everything here runs on the main thread. Without a tray
// (offscreen, a bare X server, some desktops) the status item shows nothing
// and closing the main window quits the application.
#include <memory>

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "shell/event_monitor.h"
#include "shell/page_factory.h"
#include "shell/popover.h"
#include "shell/status_item.h"

class QAction;

namespace shell {

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // Installs the crash handler at launch; tests leave it out.
    bool crashReporting = true;
    // The pages the window, the popover and Configure are made of.
    PageCatalog pages;
  };

  explicit AppDelegate(std::unique_ptr<StatusItem> statusItem, Options options);
  ~AppDelegate() override;

  StatusItem& statusItem() const { return *statusItem_; }
  Popover& popover() const { return *popover_; }
  EventMonitor* eventMonitor() const { return eventMonitor_.get(); }
  QMenu& dockMenu() const { return *dockMenu_; }
  QAction* lastMenuItem() const { return lastMenuItem_; }
  const PageCatalog& pages() const { return options_.pages; }

  // The launch steps, once the main window is up.
  void applicationDidFinishLaunching();
  // Opens the edition's "install_link" on a user's very first launch.
  void checkFirstTimeLaunch();
  QMenu* applicationDockMenu() { return dockMenu_.get(); }
  // Nothing is saved or cleaned up at quit.
  void applicationWillTerminate() {}
  void showPopover(QObject* sender);
  void closePopover(QObject* sender);
  void togglePopover(QObject* sender);
  // Brings every window named "mainWindow" to the front unless a window is
  // visible; always true.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);

  // The main menu's actions; the sender plays no part in the links.
  void supportAction(QObject* sender);
  void homeAction(QObject* sender);
  void productAction(QObject* sender);
  void helpAction(QObject* sender);
  void feedbackAction(QObject* sender);
  void checkForUpdateAction(QObject* sender);
  void fackbookAction(QObject* sender);
  void buyAction(QObject* sender);
  // `sender` must be one of the language items (a QAction).
  void languageAction(QObject* sender);
  // Runs the Configure window modally; returns when it closes.
  void configureAction(QObject* sender);

 private:
  void openLink(const char* settingsKey);

  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<Popover> popover_;
  std::unique_ptr<EventMonitor> eventMonitor_;
  std::unique_ptr<QMenu> dockMenu_;
  QPointer<QAction> lastMenuItem_;
  Options options_;
  QElapsedTimer closedByMonitor_;
};

}  // namespace shell
