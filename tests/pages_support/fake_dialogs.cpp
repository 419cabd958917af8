#include "pages_support/fake_dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace pagetest {

int FakeDialogs::runModal(QWidget* parent, const pages::DialogText& text) {
  shown.push_back({parent, text});
  if (answers.empty()) return defaultAnswer;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakeDialogs::chooseFolder(QWidget*, const QString& startPath, std::function<void(std::optional<QString>)> done) {
  folderStarts.push_back(startPath);
  std::optional<QString> answer;
  if (!folders.empty()) {
    answer = folders.front();
    folders.pop_front();
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [done = std::move(done), answer] { done(answer); }, Qt::QueuedConnection);
}

void FakeDialogs::chooseFilesAndFolders(QWidget*, std::function<void(std::optional<std::vector<QString>>)> done) {
  ++pickPanels;
  std::optional<std::vector<QString>> answer;
  if (!picks.empty()) {
    answer = picks.front();
    picks.pop_front();
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, done = std::move(done), answer] {
        done(answer);
        ++pickAnswers;
      },
      Qt::QueuedConnection);
}

std::vector<QString> FakeDialogs::titles() const {
  std::vector<QString> result;
  for (const Shown& s : shown) result.push_back(s.text.title);
  return result;
}

}  // namespace pagetest
