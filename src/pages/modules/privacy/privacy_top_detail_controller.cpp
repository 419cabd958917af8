#include "pages/modules/privacy/privacy_top_detail_controller.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/app_module_service.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/privacy/privacy_bottom_detail_controller.h"
#include "pages/modules/privacy/privacy_cell_view.h"
#include "privacy/privacy_service.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/controller_walks.h"
#include "shell/widget_style.h"

namespace pages {
namespace {

using settings::L;

constexpr int64_t kModule = privacy::PrivacyService::moduleIndex;
constexpr std::string_view kPageName = "Privacy Detail";

const std::vector<model::Category>& browserCategories() {
  static const std::vector<model::Category> none;
  const auto* categories = model::AppModuleService::categories(kModule);
  return categories ? *categories : none;
}

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::NoFrame);
  return line;
}

}  // namespace

PrivacyTopDetailController::PrivacyTopDetailController(QWidget* parent)
    : RightTopViewController(parent),
      categoryTableView_(new CategoryTableView(this)),
      detailOutlineView_(new DetailOutlineView(this)),
      cellView_(new PrivacyCellView()),
      detailScrollTopView_(new QWidget(this)),
      selectCategoryBtn_(new QCheckBox(this)),
      selectDetailBtn_(new QCheckBox(this)),
      searchField_(new QLineEdit(this)),
      topHorizontalLine_(separator(this)),
      leftHorizontalLine_(separator(this)),
      bottomHorizontalLine_(separator(this)),
      rightHorizontalLine_(separator(this)) {
  setObjectName(QString::fromLatin1(kPageName.data(), static_cast<qsizetype>(kPageName.size())));
  categoryTableView_->setObjectName("categoryTableView");
  detailOutlineView_->setObjectName("detailOutlineView");
  selectCategoryBtn_->setObjectName("selectCategoryBtn");
  selectDetailBtn_->setObjectName("selectDetailBtn");
  searchField_->setObjectName("searchField");
  searchField_->setClearButtonEnabled(true);
  searchField_->setMaximumWidth(220);
  categoryTableView_->setCategoryDD(&categoryDD_);
  detailOutlineView_->setCellView(cellView_);
  detailOutlineView_->setDetailDD(&detailDD_);
  for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(categoryTableView_),
                                    static_cast<QAbstractScrollArea*>(detailOutlineView_)})
    area->setFrameShape(QFrame::NoFrame);

  auto* header = new QHBoxLayout(detailScrollTopView_);
  header->setContentsMargins(8, 4, 8, 4);
  header->addWidget(selectDetailBtn_);
  header->addStretch();
  header->addWidget(searchField_);

  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  auto* leftHeader = new QHBoxLayout;
  leftHeader->setContentsMargins(8, 4, 8, 4);
  leftHeader->addWidget(selectCategoryBtn_);
  left->addLayout(leftHeader);
  left->addWidget(categoryTableView_, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  right->addWidget(detailScrollTopView_);
  right->addWidget(topHorizontalLine_);
  right->addWidget(detailOutlineView_, 1);

  auto* lists = new QHBoxLayout;
  lists->setSpacing(0);
  categoryTableView_->setMinimumWidth(280);
  lists->addLayout(left, 3);
  lists->addWidget(leftHorizontalLine_);
  lists->addLayout(right, 5);
  lists->addWidget(rightHorizontalLine_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 0);
  layout->setSpacing(0);
  layout->addLayout(lists, 1);
  layout->addWidget(bottomHorizontalLine_);

  categoryTableView_->selectCategoryRow = [this](int row) {
    if (const CategoryRow* record = categoryDD_.rowAt(row)) selectCategoryRow(record->catalogueIndex);
  };
  connect(categoryTableView_, &CategoryTableView::checkBoxClicked, this, [this](int row) { categoryUpdateStatus(row); });
  connect(detailOutlineView_, &DetailOutlineView::checkBoxClicked, this,
          [this](const QModelIndex& row) { detailUpdateStatus(row); });
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { selectFiles(text); });
  connect(selectCategoryBtn_, &QCheckBox::clicked, this, [this] { selectAllCategoryAction(); });
  connect(selectDetailBtn_, &QCheckBox::clicked, this, [this] { selectAllDetailAction(); });
}

void PrivacyTopDetailController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  reloadData();
  updateSelectName(selectDetailBtn_);
  updateSelectName(selectCategoryBtn_);
  searchField_->setPlaceholderText(L("Search"));
  const QColor background = settings::UIUtil::themeColor("table_background_date_font");
  shell::setBackgroundColor(detailOutlineView_->viewport(), background);
  shell::setBackgroundColor(categoryTableView_->viewport(), background);
  addColorToDetailScrollTopView(detailScrollTopView_);
  setHorizontal(topHorizontalLine_, bottomHorizontalLine_, leftHorizontalLine_, rightHorizontalLine_);
}

void PrivacyTopDetailController::reloadData() {
  reloadCategory();
  selectCategoryRow(categoryRow_);
}

void PrivacyTopDetailController::reloadCategory() {
  categoryDD_.reloadData(browserCategories());
  const int row = categoryDD_.rowOfCategory(categoryRow_);
  if (row >= 0) categoryTableView_->selectRowInCode(row);
}

void PrivacyTopDetailController::selectCategoryRow(int64_t row) {
  categoryRow_ = row;
  reloadDetail();
}

void PrivacyTopDetailController::reloadDetail() {
  // The clean is changing the trees: the outline keeps its copy until the end.
  if (cleaning_) return;
  const auto& categories = browserCategories();
  std::vector<model::FolderInfoPtr> files;
  if (categoryRow_ >= 0 && static_cast<size_t>(categoryRow_) < categories.size())
    files = categories[static_cast<size_t>(categoryRow_)].files;
  keepExpanded([&] { detailDD_.reloadData(std::move(files)); });
}

template <typename Reset>
void PrivacyTopDetailController::keepExpanded(Reset reset) {
  std::set<std::string> expanded;
  if (shownCategory_ == categoryRow_) {
    for (int r = 0; r < detailDD_.rowCount(); ++r) {
      const QModelIndex index = detailDD_.index(r, 0);
      if (detailOutlineView_->isExpanded(index)) expanded.insert(detailDD_.nodeAt(index)->name);
    }
  }
  reset();
  shownCategory_ = categoryRow_;
  if (expanded.empty()) return;
  for (int r = 0; r < detailDD_.rowCount(); ++r) {
    const QModelIndex index = detailDD_.index(r, 0);
    if (expanded.contains(detailDD_.nodeAt(index)->name)) detailOutlineView_->expand(index);
  }
}

void PrivacyTopDetailController::categoryUpdateStatus(int row) {
  const CategoryRow* record = categoryDD_.rowAt(row);
  if (cleaning_ || record == nullptr) return;
  const int64_t category = record->catalogueIndex;
  if (cateUpdateState(clickedState(record->state), kModule, categoryTableView_, row)) {
    selectCategoryRow(category);
    refreshBar();
  } else {
    reloadStale();
  }
  settings::UsageReporter::report(settings::UsageEvent::categoryButton,
                                  settings::UsageEvent::getCategoryScanButtonName(kModule, category));
}

void PrivacyTopDetailController::detailUpdateStatus(const QModelIndex& row) {
  const model::FolderInfo* node = detailDD_.nodeAt(row);
  if (cleaning_ || node == nullptr) return;
  if (!detailUpdateState(clickedState(node->checked), kModule, detailOutlineView_, row, categoryRow_))
    return reloadStale();
  // The browser's box follows its kinds.
  categoryDD_.refreshStates(kModule);
  const int tableRow = categoryDD_.rowOfCategory(categoryRow_);
  if (tableRow >= 0) categoryTableView_->selectRowInCode(tableRow);
  detailOutlineView_->viewport()->update();
  refreshBar();
}

void PrivacyTopDetailController::selectFiles(const QString& keywords) {
  keepExpanded([&] { detailDD_.searchFiles(keywords.toStdString()); });
}

void PrivacyTopDetailController::selectAllCategoryAction() {
  if (cleaning_) return;
  if (!selectAllCategory(selectCategoryBtn_, kModule, categoryRow_, categoryTableView_)) return reloadStale();
  reloadData();
  refreshBar();
}

void PrivacyTopDetailController::selectAllDetailAction() {
  if (cleaning_) return;
  if (!selectAllDetail(selectDetailBtn_, kModule, categoryRow_, detailOutlineView_)) return reloadStale();
  reloadData();
  refreshBar();
}

void PrivacyTopDetailController::cannelSelectAllDetail() {
  reloadCategory();  // the clean changed the lists
  selectCategoryBtn_->setCheckState(Qt::Unchecked);
  selectAllCategory(selectCategoryBtn_, kModule, categoryRow_, categoryTableView_);
  reloadData();
  refreshBar();
}

void PrivacyTopDetailController::setCleaning(bool cleaning) {
  if (cleaning == cleaning_) return;
  if (cleaning) {
    // Copies of the kind nodes hold the entries shown now, whatever the
    // clean takes out of the catalogue's own lists.
    std::vector<model::FolderInfoPtr> copies;
    copies.reserve(detailDD_.files().size());
    for (const auto& kind : detailDD_.files()) copies.push_back(model::FolderInfo::make(*kind));
    keepExpanded([&] { detailDD_.reloadData(std::move(copies)); });
  }
  cleaning_ = cleaning;
  categoryTableView_->setEnabled(!cleaning);
  selectCategoryBtn_->setEnabled(!cleaning);
  selectDetailBtn_->setEnabled(!cleaning);
  cellView_->setBoxesEnabled(!cleaning);
  detailOutlineView_->viewport()->update();
}

void PrivacyTopDetailController::reloadStale() {
  reloadData();
  refreshBar();
}

void PrivacyTopDetailController::refreshBar() {
  if (auto* bar = dynamic_cast<PrivacyBottomDetailController*>(shell::counterpartOfPage(*this, true, kPageName)))
    bar->updateSelectItemNumberAndSize();
}

}  // namespace pages
