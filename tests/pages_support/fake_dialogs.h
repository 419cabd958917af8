#pragma once
// Dialogs for page tests: every alert and confirmation is recorded and
// answered from a script instead of being shown, and the folder chooser
// answers from its own script on a later turn of the event loop, as the
// window-modal one does. Main thread only; install it with
// pages::Dialogs::setCurrentForTesting (PageFixture does).
#include <deque>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "pages/framework/dialogs.h"

namespace pagetest {

class FakeDialogs final : public pages::Dialogs {
 public:
  struct Shown {
    QPointer<QWidget> parent;
    pages::DialogText text;
  };

  int runModal(QWidget* parent, const pages::DialogText& text) override;
  void chooseFolder(QWidget* parent, const QString& startPath,
                    std::function<void(std::optional<QString>)> done) override;
  void chooseFilesAndFolders(QWidget* parent,
                             std::function<void(std::optional<std::vector<QString>>)> done) override;

  // The titles of the alerts shown so far, in order.
  std::vector<QString> titles() const;

  // Answers of the next runModal calls, first first; when none is left the
  // answer is `defaultAnswer` (0: the first button).
  std::deque<int> answers;
  int defaultAnswer = 0;
  std::vector<Shown> shown;

  // Answers of the next folder choices (nullopt: cancelled); when none is
  // left the choice is cancelled.
  std::deque<std::optional<QString>> folders;
  std::vector<QString> folderStarts;

  // Answers of the next open panels for files and folders (nullopt:
  // cancelled); when none is left the panel is cancelled.
  std::deque<std::optional<std::vector<QString>>> picks;
  int pickPanels = 0;
  // Panels whose answer has been handed to the page (a queued step after
  // the panel opens).
  int pickAnswers = 0;
};

}  // namespace pagetest
