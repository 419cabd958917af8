#include "pages/framework/qt_dialogs.h"

#include <memory>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "shell/bundle_image.h"

namespace pages {
namespace {

// Alert icons are drawn at the size the desktop uses for its own.
constexpr int kIconSize = 64;
// Wide enough for a question on one line and a file path on a few.
constexpr int kTextWidth = 320;

}  // namespace

int QtDialogs::runModal(QWidget* parent, const DialogText& text) {
  QMessageBox box(parent != nullptr ? parent : QApplication::activeWindow());
  // File names end up in these texts; none of them is markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text.title);
  box.setInformativeText(text.message);
  // The title reads as the alert's headline. The informative text has no
  // format of its own to set, and a width that wraps a short sentence into
  // a narrow column; its label takes both.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
  }
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(kTextWidth);
  }
  if (!text.icon.isEmpty()) {
    QPixmap icon = shell::bundleImage(text.icon.toStdString());
    if (!icon.isNull()) box.setIconPixmap(icon.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  // The first button accepts and is the default; the others dismiss, so the
  // desktop's button order places them as it places a Cancel.
  std::vector<QPushButton*> buttons;
  for (size_t i = 0; i < text.buttons.size(); ++i)
    buttons.push_back(box.addButton(text.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
  if (!buttons.empty()) box.setDefaultButton(buttons.front());
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return -1;
}

void QtDialogs::chooseFolder(QWidget* parent, const QString& startPath,
                             std::function<void(std::optional<QString>)> done) {
  auto* dialog = new QFileDialog(parent, QString(), startPath);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setWindowModality(Qt::WindowModal);
  // The answer comes once: from the dialog's end, or as a cancel when the
  // dialog goes with its window before the user answered.
  auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
  auto reply = [answer](std::optional<QString> path) {
    if (!*answer) return;
    auto call = std::move(*answer);
    *answer = nullptr;
    call(std::move(path));
  };
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, reply](int result) {
    const QStringList chosen = dialog->selectedFiles();
    if (result == QDialog::Accepted && !chosen.isEmpty())
      reply(chosen.front());
    else
      reply(std::nullopt);
  });
  QObject::connect(dialog, &QObject::destroyed, [reply] { reply(std::nullopt); });
  dialog->open();
}

}  // namespace pages
