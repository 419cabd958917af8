#pragma once
// The content of the main window: the sidebar's container on the left
// (child 0, "LeftController") and the right split (child 1,
// "RightController"). When its content loads it applies the interface
// language and starts listening for "<File Name>changeLanguage"; on that
// notification it re-applies texts, sends every window of the application
// (the popover's included) a QEvent::LanguageChange, and returns both halves
// to "System Status Overview" with sidebar row 0 selected. It also hides the menu items an
// edition does not offer and runs the edition's launch window.
//
// The storyboard creates it with the window; it lives as long as the window
// and stops listening when destroyed. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/notification_center.h"
#include "shell/view_controller.h"

class QHBoxLayout;
class QMainWindow;

namespace shell {

class RootViewController : public ViewController {
  Q_OBJECT

 public:
  explicit RootViewController(QWidget* parent = nullptr);
  ~RootViewController() override;

  // "LeftController" 0, "RightController" 1.
  static const std::map<std::string, int64_t, std::less<>>& chilrenDict();
  // Set by pages before they open a chooser or the Configure window; read
  // by nothing.
  static inline int64_t updateButtonPosition = 0;

  // Adds the next side (left first, then right) as a child and into the
  // window's row.
  void addSide(ViewController* side);

  // Hides "Language" in the "Configure" menu.
  void setLanguage();
  // Hides "Product Page" in the "Help" menu.
  void setMenus();
  // The window keeps the title bar its window manager draws (see the .cpp).
  void setWindowWithoutTitle();
  // Runs the edition's launch window modally; nothing for the editions
  // "Sweepora" and "Brisvane".
  void showLaunchWindow();
  // Re-applies the language just stored.
  void changeLanguages();

  void viewDidLoad() override;
  void viewDidAppear() override;

 private:
  QMainWindow* mainWindow() const;

  QHBoxLayout* row_;
  platform::NotificationCenter::Token languageObserver_ = 0;
  bool appearedOnce_ = false;
};

}  // namespace shell
