#include "shell/main_window_controller.h"

#include <QApplication>
#include <QMainWindow>

namespace shell {

mainWindowController::mainWindowController() = default;

mainWindowController::~mainWindowController() {
  if (window == this) window = nullptr;
}

void mainWindowController::windowWillLoad() { window = this; }

void mainWindowController::setMainWindow(std::unique_ptr<QMainWindow> mainWindow) {
  mainWindow_ = std::move(mainWindow);
}

void mainWindowController::showWindow(QObject* /*sender*/) {
  if (!mainWindow_) return;
  mainWindow_->show();
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

void mainWindowController::bringMainWindowsToFront() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() != QLatin1String("mainWindow")) continue;
    widget->show();
    widget->raise();
    widget->activateWindow();
  }
}

}  // namespace shell
