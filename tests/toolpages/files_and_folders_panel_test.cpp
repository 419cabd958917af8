// The product's open panel for files and folders, offscreen: it lists the
// home folder without hidden entries, answers the rows picked in order, and
// answers once with nothing when cancelled or closed with its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <memory>

#include "pages/framework/qt_dialogs.h"
#include "pages_support/page_fixture.h"

namespace {

using Answer = std::optional<std::vector<QString>>;

class FilesAndFoldersPanel : public pagetest::PageFixture {
 protected:
  QDialog* panel() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "filesAndFoldersPanel" && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
  }
  void open(QWidget* parent) {
    dialogs.chooseFilesAndFolders(parent, [this](Answer answer) { answers.push_back(std::move(answer)); });
    ASSERT_TRUE(waitFor([this] { return panel() != nullptr; }));
  }
  QModelIndex indexOf(const std::string& path) const {
    return panel()->findChild<QFileSystemModel*>()->index(QString::fromStdString(path));
  }

  pages::QtDialogs dialogs;
  std::vector<Answer> answers;
};

TEST_F(FilesAndFoldersPanel, AnswersThePickedRowsInOrder) {
  const std::string file = dir().writeFile("home/tester/b.txt", "b").string();
  const std::string folder = dir().makeDir("home/tester/A folder").string();
  dir().writeFile("home/tester/.hidden", "h");
  QWidget window;
  window.show();
  open(&window);
  auto* model = panel()->findChild<QFileSystemModel*>();
  auto* tree = panel()->findChild<QTreeView*>();
  ASSERT_TRUE(waitFor([&] { return model->rowCount(tree->rootIndex()) == 2; }));
  settle(std::chrono::milliseconds(100));
  EXPECT_EQ(model->rowCount(tree->rootIndex()), 2) << "hidden entries are not listed";
  EXPECT_TRUE(panel()->isModal() || panel()->windowModality() == Qt::WindowModal);

  // Open with nothing picked keeps the panel up.
  auto* buttons = panel()->findChild<QDialogButtonBox*>();
  buttons->button(QDialogButtonBox::Open)->click();
  EXPECT_TRUE(answers.empty());
  for (const std::string& path : {file, folder})
    tree->selectionModel()->select(indexOf(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  buttons->button(QDialogButtonBox::Open)->click();
  settle();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0].has_value());
  EXPECT_EQ(*answers[0], (std::vector<QString>{QString::fromStdString(file), QString::fromStdString(folder)}));
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(FilesAndFoldersPanel, CancelAndAWindowClosingAnswerNothingOnce) {
  QWidget window;
  window.show();
  open(&window);
  panel()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  settle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());

  {
    auto parent = std::make_unique<QWidget>();
    parent->show();
    open(parent.get());
  }
  settle();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].has_value());
}

}  // namespace
