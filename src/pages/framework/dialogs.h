#pragma once
// The modal conversations a page holds with the user: a confirmation, an
// alert, the window-modal folder chooser and the open panel for files and
// folders. Pages never build a QMessageBox
// or QFileDialog themselves; they ask Dialogs::current(), which the product
// answers with real Qt dialogs and tests replace with scripted answers
// (tests/pages_support FakeDialogs).
//
// Main thread only. The instance installed by setCurrentForTesting() is not
// owned; passing nullptr restores the product dialogs.
#include <functional>
#include <optional>
#include <vector>

#include <QString>

class QWidget;

namespace pages {

struct DialogText {
  QString title;
  QString message;
  // Buttons in the order shown; the first is the default.
  std::vector<QString> buttons;
  // A bundle picture name shown as the alert's icon; empty: none.
  QString icon;
  // A warning alert: without a picture of its own it shows the desktop's
  // warning icon.
  bool warning = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Modal; the index of the button pressed (0 = the first), -1 when closed
  // without a button.
  virtual int runModal(QWidget* parent, const DialogText& text) = 0;

  // Window-modal folder chooser starting at `startPath`. `done` runs later on
  // the main thread with the chosen folder's path, or nullopt on cancel.
  virtual void chooseFolder(QWidget* parent, const QString& startPath,
                            std::function<void(std::optional<QString>)> done) = 0;

  // Window-modal open panel for files and folders together, several at
  // once, hidden files not shown. `done` runs later on the main thread with
  // the chosen paths in the panel's order, or nullopt on cancel. The base
  // answers a cancel.
  virtual void chooseFilesAndFolders(QWidget* parent,
                                     std::function<void(std::optional<std::vector<QString>>)> done);

  static Dialogs& current();
  static void setCurrentForTesting(Dialogs* dialogs);
};

}  // namespace pages
