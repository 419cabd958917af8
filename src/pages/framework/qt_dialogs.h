#pragma once
// The product's Dialogs: a QMessageBox run modally for alerts and
// confirmations, and a window-modal QFileDialog for choosing a folder.
// Made once by Dialogs::current(); main thread only.
#include "pages/framework/dialogs.h"

namespace pages {

class QtDialogs final : public Dialogs {
 public:
  int runModal(QWidget* parent, const DialogText& text) override;
  void chooseFolder(QWidget* parent, const QString& startPath,
                    std::function<void(std::optional<QString>)> done) override;
  // A panel of our own over the file system, starting in the home folder.
  void chooseFilesAndFolders(QWidget* parent,
                             std::function<void(std::optional<std::vector<QString>>)> done) override;
};

}  // namespace pages
