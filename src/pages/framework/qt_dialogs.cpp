#include "pages/framework/qt_dialogs.h"

#include <memory>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/fs/system_path.h"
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
  if (text.warning) box.setIcon(QMessageBox::Warning);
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

void QtDialogs::chooseFilesAndFolders(QWidget* parent, std::function<void(std::optional<std::vector<QString>>)> done) {
  // A small panel of our own: Qt's file dialog has no mode for files and
  // folders together.
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("filesAndFoldersPanel"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->resize(640, 420);
  auto* files = new QFileSystemModel(dialog);
  // Hidden files stay out of the list, as they do in the desktop's panels.
  files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
  files->setReadOnly(true);
  const QModelIndex home = files->setRootPath(QString::fromStdString(platform::homeDirectory()));
  auto* tree = new QTreeView(dialog);
  tree->setModel(files);
  tree->setRootIndex(home);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setColumnWidth(0, 300);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, dialog);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(tree);
  layout->addWidget(buttons);

  auto answer = std::make_shared<std::function<void(std::optional<std::vector<QString>>)>>(std::move(done));
  auto reply = [answer](std::optional<std::vector<QString>> paths) {
    if (!*answer) return;
    auto call = std::move(*answer);
    *answer = nullptr;
    call(std::move(paths));
  };
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, tree, files, reply] {
    std::vector<QString> paths;
    // In the order the user picked them.
    for (const QModelIndex& row : tree->selectionModel()->selectedRows(0)) paths.push_back(files->filePath(row));
    if (paths.empty()) return;
    reply(std::move(paths));
    dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(dialog, &QDialog::finished, dialog, [reply](int) { reply(std::nullopt); });
  QObject::connect(dialog, &QObject::destroyed, [reply] { reply(std::nullopt); });
  dialog->open();
}

}  // namespace pages
