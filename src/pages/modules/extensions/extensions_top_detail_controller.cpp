#include "pages/modules/extensions/extensions_top_detail_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/clean_end.h"
#include "pages/framework/detail_dd.h"
#include "pages/modules/extensions/extension_cells.h"
#include "pages/modules/extensions/extension_move_receiver.h"
#include "pages/modules/extensions/move_target.h"
#include "scanners/extension_service.h"
#include "settings/widgets/localized_text.h"

namespace pages {
namespace {

using scanners::ExtensionService;

using settings::L;

std::vector<model::Category> extensionCategories() {
  const auto& modules = model::AppModuleService::appModules();
  if (static_cast<size_t>(ExtensionService::moduleIndex) >= modules.size()) return {};
  return modules[static_cast<size_t>(ExtensionService::moduleIndex)].categories.value_or(
      std::vector<model::Category>{});
}

}  // namespace

ExtensionsTopDetailController::ExtensionsTopDetailController(QWidget* parent) : RightTopViewController(parent) {
  setObjectName("Extensions Detail");
  categoryTableView_ = new CategoryTableView(this);
  categoryTableView_->setObjectName("categoryTableView");
  categoryTableView_->setCellView(new ExtensionCategoryCellView(categoryTableView_));
  categoryTableView_->setFixedWidth(330);
  categoryTableView_->selectCategoryRow = [this](int row) { selectCategoryRow(row); };
  detailOutlineView_ = new ExtensionOutlineView(this);
  detailOutlineView_->setObjectName("detailOutlineView");
  connect(detailOutlineView_, &ExtensionOutlineView::moveClicked, this,
          [this](const QModelIndex& index) { moveFile(index); });
  detailScrollTopView_ = new QWidget(this);
  detailScrollTopView_->setFixedHeight(6);

  auto* right = new QVBoxLayout();
  right->setSpacing(0);
  right->addWidget(detailScrollTopView_);
  right->addWidget(detailOutlineView_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(categoryTableView_);
  layout->addLayout(right, 1);
}

void ExtensionsTopDetailController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  reloadData();
  addColorToDetailScrollTopView(detailScrollTopView_);
}

void ExtensionsTopDetailController::reloadData() {
  reloadCategory();
  selectCategoryRow(static_cast<int>(categoryRow_));
}

void ExtensionsTopDetailController::reloadCategory() {
  if (categoryDD_ == nullptr) {
    categoryDD_ = new CategoryDD(extensionCategories(), this);
    categoryTableView_->setCategoryDD(categoryDD_);
  }
  categoryDD_->reloadData(extensionCategories());
  categoryTableView_->selectRowInCode(static_cast<int>(categoryRow_));
}

void ExtensionsTopDetailController::selectCategoryRow(int row) {
  categoryRow_ = row;
  reloadDetail();
}

void ExtensionsTopDetailController::reloadDetail() {
  // The row's record names its category; a row past the list shows nothing.
  std::vector<model::FolderInfoPtr> files;
  const std::vector<model::Category> categories = extensionCategories();
  if (const CategoryRow* record = categoryDD_ ? categoryDD_->rowAt(static_cast<int>(categoryRow_)) : nullptr)
    if (static_cast<size_t>(record->catalogueIndex) < categories.size())
      files = categories[static_cast<size_t>(record->catalogueIndex)].files;
  if (detailDD_ == nullptr) {
    detailDD_ = new DetailDD(files, this);
    detailOutlineView_->setDetailDD(detailDD_);
  }
  detailDD_->reloadData(std::move(files));
}

model::FolderInfoPtr ExtensionsTopDetailController::sharedNode(const model::FolderInfo* node) const {
  for (const auto& top : detailDD_->files()) {
    if (top.get() == node) return top;
    for (const auto& child : top->children)
      if (child.get() == node) return child;
  }
  return nullptr;
}

void ExtensionsTopDetailController::moveFile(const QModelIndex& index) {
  if (detailDD_ == nullptr) return;
  model::FolderInfoPtr node = sharedNode(detailDD_->nodeAt(index));
  if (!node || moving_.contains(node.get())) return;
  const std::optional<std::string> target = moveTarget(node->url.path());
  if (!target) {
    showPopup(L("Error"), L("The item could not be moved."));
    return;
  }
  moving_.insert(node.get());
  const platform::Url sent = node->url;
  ExtensionService::remove(sent, std::make_shared<ExtensionMoveReceiver>(this, std::move(node), *target));
}

void ExtensionsTopDetailController::moveEnded(const model::FolderInfoPtr& node,
                                              const std::optional<std::string>& newPath,
                                              const std::optional<std::string>& helperFailure) {
  moving_.erase(node.get());
  if (helperFailure) {
    showPopup(L("Error"), QString::fromStdString(helperFailureMessage(*helperFailure)));
    return;
  }
  if (!newPath) {
    showPopup(L("Error"), L("The item could not be moved."));
    return;
  }
  // Only the node that was sent; name, size, date and children stay.
  const bool folder = node->url.absoluteString().ends_with('/');
  node->url = platform::Url::fileURLWithPath(*newPath, folder);
  reloadData();
}

}  // namespace pages
