#pragma once
// The edition's launch window: its welcome texts, a button to the edition's
// home page, an e-mail field with Subscribe, which posts the address to the
// edition's newsletter endpoint, and Launch, which ends the window and
// brings the main window forward. Everything it shows comes from the
// edition's settings, theme and language tables.
//
// The root view makes the window (instantiateLaunchWindow) and runs it
// modally; the controller lives as long as the window. Closing the window
// counts as Launch, so the main window always comes back. Widgets are
// touched on the main thread only; a subscription's reply arrives on the
// request's thread and moves to the main queue.
#include <memory>
#include <string>

#include <QDialog>
#include <QPointer>

#include "shell/network_util.h"
#include "shell/view_controller.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class LaunchController : public ViewController {
  Q_OBJECT

 public:
  explicit LaunchController(QWidget* parent = nullptr);

  QWidget* topBackground() const { return topBackground_; }
  QLabel* topTitle() const { return topTitle_; }
  QLabel* launchDescription() const { return launchDescription_; }
  QLineEdit* emailTextField() const { return emailTextField_; }
  QPushButton* subscribeBtn() const { return subscribeBtn_; }
  QWidget* bottomBackground() const { return bottomBackground_; }
  QPushButton* loginBtn() const { return loginBtn_; }
  QLabel* launchTitle() const { return launchTitle_; }
  QPushButton* visitWebBtn() const { return visitWebBtn_; }
  QPushButton* launchBtn() const { return launchBtn_; }

  void viewWillAppear() override;

  // "Visit our Website": the edition's home page in the browser.
  void showWebAction();
  // "Launch": closeLaunchWindow().
  void lunchAppAction();
  // Ends the modal run, closes every window but the main one and shows the
  // main window.
  void closeLaunchWindow();
  // "Subscribe": checks the typed address, then posts it.
  void sendSubscription();
  // The reply of a subscription; any thread while the controller lives.
  // "success" 1 (or true) disables Subscribe and thanks the user; anything
  // else shows that it failed.
  void showAction(const NetworkUtil::Reply& result);

  // True when the whole string is an acceptable e-mail address: lower-case
  // letters, digits, "_", "." and "-" before the "@"; after it a name of
  // digits, lower-case letters, "." and "-", a dot and 2 to 6 lower-case
  // letters or dots.
  static bool validateText(const QString& validateString);

 private:
  // Reads the reply where it arrives and moves to the main queue, where the
  // controller may be gone already.
  static void deliver(QPointer<LaunchController> self, const NetworkUtil::Reply& result);

  QWidget* topBackground_;
  QLabel* topTitle_;
  QLabel* launchDescription_;
  QLineEdit* emailTextField_;
  QPushButton* subscribeBtn_;
  QWidget* bottomBackground_;
  QPushButton* loginBtn_;
  QLabel* launchTitle_;
  QPushButton* visitWebBtn_;
  QPushButton* launchBtn_;
  bool closing_ = false;
};

// The window "<File Name>LaunchWindow" with its controller.
std::unique_ptr<QDialog> instantiateLaunchWindow();

}  // namespace shell
