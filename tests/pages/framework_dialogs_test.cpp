// The product dialogs, offscreen: the alert's buttons, texts and icon, and
// the window-modal folder chooser's one answer.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "pages/framework/qt_dialogs.h"
#include "pages_support/page_fixture.h"

namespace {

class QtDialogsTest : public pagetest::PageFixture {
 protected:
  // Runs `look` on the alert once it is up, then presses button `press`
  // (or presses Escape when -1).
  int runAndAnswer(const pages::DialogText& text, int press, const std::function<void(QMessageBox&)>& look = {}) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        ADD_FAILURE() << "no alert up";
        return;
      }
      if (look) look(*box);
      if (press < 0)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->buttons().at(press)->click();
    });
    return dialogs.runModal(nullptr, text);
  }

  QFileDialog* openChooser() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->isVisible()) return chooser;
    return nullptr;
  }

  pages::QtDialogs dialogs;
};

TEST_F(QtDialogsTest, AlertAnswersWithThePositionOfThePressedButton) {
  const pages::DialogText text{"Confirmation", "Are you sure to delete selected files?", {"Confirm", "Cancel", "Later"}, {}};
  for (int press : {0, 1, 2}) EXPECT_EQ(runAndAnswer(text, press), press);

  QStringList titles;
  runAndAnswer(text, 0, [&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) titles << b->text();
    EXPECT_EQ(box.defaultButton()->text(), "Confirm");
    EXPECT_EQ(box.text(), "Confirmation");
    EXPECT_EQ(box.informativeText(), "Are you sure to delete selected files?");
    EXPECT_TRUE(box.iconPixmap().isNull());
  });
  EXPECT_EQ(titles, (QStringList{"Confirm", "Cancel", "Later"}));
}

TEST_F(QtDialogsTest, AlertShowsTheBundlePictureAndTextsAsWritten) {
  const pages::DialogText text{"ERROR", "<b>not bold</b>.txt", {"OK"}, "AppIcon"};
  EXPECT_EQ(runAndAnswer(text, 0, [](QMessageBox& box) {
              EXPECT_FALSE(box.iconPixmap().isNull());
              EXPECT_LE(box.iconPixmap().width(), 64);
              for (QLabel* label : box.findChildren<QLabel*>()) {
                if (label->text() == "<b>not bold</b>.txt") {
                  EXPECT_EQ(label->textFormat(), Qt::PlainText);
                }
              }
            }),
            0);
  // One button: Escape presses it; with a Cancel beside the first, Cancel.
  EXPECT_EQ(runAndAnswer(text, -1), 0);
  EXPECT_EQ(runAndAnswer({"Confirmation", "", {"Confirm", "Cancel"}, {}}, -1), 1);
  // A picture the bundle does not have: no icon.
  runAndAnswer({"t", "m", {"OK"}, "NoSuchPicture"}, 0, [](QMessageBox& box) { EXPECT_TRUE(box.iconPixmap().isNull()); });
  // A warning shows the desktop's warning icon.
  runAndAnswer({"Confirmation", "m", {"Confirm", "Cancel"}, {}, true}, 0, [](QMessageBox& box) {
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_FALSE(box.iconPixmap().isNull());
  });
}

TEST_F(QtDialogsTest, FolderChooserIsWindowModalAndAnswersOnce) {
  QWidget window;
  window.show();
  const QString start = QString::fromStdString(dir().makeDir("start").string());
  const QString picked = QString::fromStdString(dir().makeDir("start/picked").string());
  std::vector<std::optional<QString>> answers;
  auto record = [&](std::optional<QString> path) { answers.push_back(path); };

  dialogs.chooseFolder(&window, start, record);
  QFileDialog* chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
  EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
  EXPECT_EQ(chooser->directory().absolutePath(), start);
  EXPECT_TRUE(answers.empty());
  chooser->selectFile(picked);
  QMetaObject::invokeMethod(chooser, "accept");
  ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
  settle();
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{picked}));

  answers.clear();
  dialogs.chooseFolder(&window, start, record);
  ASSERT_NE(chooser = openChooser(), nullptr);
  chooser->reject();
  settle();
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt}));

  // The chooser goes with its window before an answer: a cancel, once.
  answers.clear();
  {
    QWidget other;
    other.show();
    dialogs.chooseFolder(&other, start, record);
  }
  settle();
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt}));
}

}  // namespace
