#pragma once
// The main window's controller. When its window is about to load it
// publishes itself in `window`, so that code holding no reference to the
// main window (the launch window, the status page) can bring it back.
//
// The application owns the one controller for the run; the controller owns
// its window (named "mainWindow") and the window owns its controller tree.
// `window` is never cleared while the controller lives; destroying the
// controller (tests do) clears it. Main thread only.
#include <memory>

#include <QObject>

class QMainWindow;

namespace shell {

class mainWindowController : public QObject {
  Q_OBJECT

 public:
  // The controller of the main window, once its window has loaded.
  static inline mainWindowController* window = nullptr;

  mainWindowController();
  ~mainWindowController() override;

  // Publishes this controller in `window`.
  void windowWillLoad();
  void setMainWindow(std::unique_ptr<QMainWindow> mainWindow);
  QMainWindow* mainWindow() const { return mainWindow_.get(); }
  // Shows the window and brings it to the front as the key window.
  void showWindow(QObject* sender = nullptr);

  // Every visible or hidden window named "mainWindow", in the application's
  // window order, shown and brought to the front.
  static void bringMainWindowsToFront();

 private:
  std::unique_ptr<QMainWindow> mainWindow_;
};

}  // namespace shell
