#include "pages/modules/shredder/shredder_top_detail_controller.h"

#include <sys/stat.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/page_table.h"
#include "pages/framework/dialogs.h"
#include "pages/modules/shredder/home_test.h"
#include "pages/modules/shredder/shred_list_model.h"
#include "pages/modules/shredder/shred_table_view.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "settings/widgets/localized_text.h"
#include "shell/controller_walks.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

namespace dispatch = platform::dispatch;
using cleaning::ShredService;

using settings::L;

bool isFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ShredderTopDetailController::ShredderTopDetailController(QWidget* parent) : RightTopViewController(parent) {
  setObjectName("Shredder Detail");
  shredTableView_ = new ShredTableView(this);
  shredTableView_->setObjectName("shredTableView");
  model_ = new ShredListModel(this);
  shredTableView_->setShredListModel(model_);
  reloadLogo_ = new QProgressBar(this);
  reloadLogo_->setRange(0, 0);
  reloadLogo_->setTextVisible(false);
  reloadLogo_->setFixedWidth(120);
  reloadLogo_->hide();
  addFileBtn_ = new QPushButton(this);
  addFileBtn_->setObjectName("addFileBtn");
  deselectBtn_ = new QPushButton(this);
  deselectBtn_->setObjectName("deselectBtn");
  connect(addFileBtn_, &QPushButton::clicked, this, [this] { addFileAction(); });
  connect(deselectBtn_, &QPushButton::clicked, this, [this] { deselectFileAction(); });

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(reloadLogo_);
  buttons->addStretch();
  buttons->addWidget(addFileBtn_);
  buttons->addWidget(deselectBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 8);
  layout->addWidget(shredTableView_, 1);
  layout->addLayout(buttons);
}

void ShredderTopDetailController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  reloadTable();
  reloadLogo_->hide();
  addFileBtn_->setText(L("Add Files"));
  deselectBtn_->setText(L("Deselect"));
}

void ShredderTopDetailController::reloadTable() { model_->reload(); }

void ShredderTopDetailController::addFileAction() {
  Dialogs::current().chooseFilesAndFolders(this, [page = QPointer(this)](std::optional<std::vector<QString>> paths) {
    if (page && paths) page->addPicked(*paths);
  });
}

void ShredderTopDetailController::addPicked(const std::vector<QString>& paths) {
  setBusy(true);
  std::vector<std::string> picked;
  for (const QString& path : paths) picked.push_back(path.toStdString());
  // Each step below is queued on the main queue in this order and finds the
  // page through a pointer that knows when it is gone.
  dispatch::globalQueue()->async([page = QPointer(this), picked = std::move(picked), home = platform::homeDirectory()] {
    for (const std::string& path : picked) {
      const std::optional<std::string> inside = pathInsideHome(path, home);
      if (!inside) {
        const std::optional<std::string> link =
            isLinkInsideHome(path, home) ? std::optional(path) : std::nullopt;
        dispatch::mainQueue()->async([page, link] {
          if (page) page->refuseStep(link);
        });
        return;
      }
      std::optional<ShredService::FolderFiles> walked;
      if (isFolder(*inside)) walked = ShredService::filesOfFolder(*inside);
      dispatch::mainQueue()->async([page, path = *inside, walked = std::move(walked)] {
        if (page) page->addStep(path, walked);
      });
    }
    dispatch::mainQueue()->async([page] {
      if (page) page->shredTableView_->selectRowInCode(0);
    });
  });
}

void ShredderTopDetailController::setBusy(bool busy) {
  addFileBtn_->setEnabled(!busy);
  deselectBtn_->setEnabled(!busy);
  reloadLogo_->setVisible(busy);
}

void ShredderTopDetailController::addStep(const std::string& path,
                                          const std::optional<ShredService::FolderFiles>& walked) {
  const auto [ok, message] = ShredService::addFileOrDict(path, walked ? &*walked : nullptr);
  setBusy(false);
  if (ok)
    reloadTable();
  else
    showPopup(L("Error"), QString::fromStdString(message));
  if (auto* bottom = bar()) {
    bottom->writeSelectionLine(ShredderBottomDetailController::LineFormat::afterAdding);
    bottom->updateShredButtonStatus();
  }
}

void ShredderTopDetailController::refuseStep(const std::optional<std::string>& link) {
  setBusy(false);
  const std::string text = link ? linkText(*link) : outsideHomeText(platform::homeDirectory());
  showPopup(QStringLiteral("Error"), QString::fromStdString(text));
}

void ShredderTopDetailController::deselectFileAction() {
  // The highlighted row; none, or one the list no longer has, is refused.
  const QModelIndex current =
      shredTableView_->selectionModel() ? shredTableView_->selectionModel()->currentIndex() : QModelIndex();
  const bool highlighted = current.isValid() && shredTableView_->selectionModel()->isSelected(current);
  if (!highlighted || current.row() >= model_->rowCount()) {
    showPopup(QStringLiteral("Error"), L("Please choose remove file"));
    return;
  }
  ShredService::removeFileOrDirectory(current.row());
  reloadTable();
  if (auto* bottom = bar()) {
    bottom->writeSelectionLine(ShredderBottomDetailController::LineFormat::afterRemoving);
    bottom->updateShredButtonStatus();
  }
  shredTableView_->selectRowInCode(0);
}

ShredderBottomDetailController* ShredderTopDetailController::bar() const {
  auto* bottomHalf = shell::bottomHalfOfTopPage(*this);
  const auto index = model::PageTable::childIndex("Shredder Detail");
  if (bottomHalf == nullptr || !index) return nullptr;
  return qobject_cast<ShredderBottomDetailController*>(bottomHalf->childViewController(*index));
}

}  // namespace pages
