#include "pages/modules/detail/detail_top_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/sort_popup.h"
#include "pages/modules/detail/application_cell_view.h"
#include "pages/modules/detail/detail_bottom_page.h"
#include "pages/modules/detail/shown_row.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/controller_walks.h"
#include "shell/widget_style.h"

namespace pages {
namespace {

using settings::L;

const std::vector<model::Category> kNoCategories;

QFrame* line(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  return frame;
}

}  // namespace

DetailTopPage::DetailTopPage(const DetailConfig& config, QWidget* parent)
    : RightTopViewController(parent),
      config_(config),
      categoryDD_(new CategoryDD({}, this)),
      detailDD_(new DetailDD({}, this)),
      categoryTableView_(new CategoryTableView(this)),
      detailOutlineView_(new DetailOutlineView(this)),
      categoryHeader_(new QWidget(this)),
      detailScrollTopView_(new QWidget(this)),
      selectCategoryBtn_(new QCheckBox(this)),
      selectAllDetailBtn_(new QCheckBox(this)),
      searchField_(new QLineEdit(this)),
      sortBtn_(new SortPopup(!config.applicationList, this)),
      topHorizontalLine_(line(this, "topHorizontalLine")),
      leftHorizontalLine_(line(this, "leftHorizontalLine")),
      bottomHorizontalLine_(line(this, "bottomHorizontalLine")),
      rightHorizontalLine_(line(this, "rightHorizontalLine")) {
  setObjectName(QString::fromStdString(model::PageTable::detailPageName(config_.key)));
  categoryTableView_->setCategoryDD(categoryDD_);
  detailOutlineView_->setDetailDD(detailDD_);
  if (config_.applicationList) categoryTableView_->setCellView(new ApplicationCellView(categoryTableView_));
  searchField_->setClearButtonEnabled(true);
  updateSelectName(selectCategoryBtn_);
  updateSelectName(selectAllDetailBtn_);
  // The first marks: Name, Ascending.
  sortBtn_->setItems({{0, true}, {5, true}});
  buildLayout();

  categoryTableView_->selectCategoryRow = [this](int row) { selectCategoryRow(row); };
  connect(categoryTableView_, &CategoryTableView::checkBoxClicked, this, [this](int row) { categoryUpdateStatus(row); });
  connect(detailOutlineView_, &DetailOutlineView::checkBoxClicked, this,
          [this](const QModelIndex& row) { detailUpdateStatus(row); });
  connect(selectCategoryBtn_, &QCheckBox::clicked, this, [this] { selectAllCategoryAction(); });
  connect(selectAllDetailBtn_, &QCheckBox::clicked, this, [this] { selectAllDetailAction(); });
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { selectFiles(text); });
  connect(sortBtn_, &SortPopup::itemChosen, this, [this](int tag) { sortAction(tag); });
}

void DetailTopPage::buildLayout() {
  selectCategoryBtn_->setObjectName("selectCategoryBtn");
  selectAllDetailBtn_->setObjectName("selectAllDetailBtn");
  searchField_->setObjectName("searchField");
  sortBtn_->setObjectName("sortBtn");
  categoryTableView_->setObjectName("categoryTableView");
  detailOutlineView_->setObjectName("detailOutlineView");
  searchField_->setMaximumWidth(220);

  // The search and the sort sit above the list they act on.
  auto* categoryBar = new QHBoxLayout(categoryHeader_);
  categoryBar->setContentsMargins(8, 4, 8, 4);
  categoryBar->addWidget(selectCategoryBtn_);
  categoryBar->addStretch();
  auto* detailBar = new QHBoxLayout(detailScrollTopView_);
  detailBar->setContentsMargins(8, 4, 8, 4);
  detailBar->addWidget(selectAllDetailBtn_);
  detailBar->addStretch();
  QHBoxLayout* toolBar = config_.applicationList ? categoryBar : detailBar;
  toolBar->addWidget(searchField_);
  toolBar->addWidget(sortBtn_);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 12, 16, 0);
  grid->setSpacing(0);
  grid->addWidget(categoryHeader_, 0, 0);
  grid->addWidget(detailScrollTopView_, 0, 2, 1, 2);
  grid->addWidget(topHorizontalLine_, 1, 0, 1, 4);
  grid->addWidget(categoryTableView_, 2, 0);
  grid->addWidget(leftHorizontalLine_, 2, 1);
  grid->addWidget(detailOutlineView_, 2, 2);
  grid->addWidget(rightHorizontalLine_, 2, 3);
  grid->addWidget(bottomHorizontalLine_, 3, 0, 1, 4);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(2, 3);
  grid->setRowStretch(2, 1);
  categoryTableView_->setFrameShape(QFrame::NoFrame);
  detailOutlineView_->setFrameShape(QFrame::NoFrame);
}

std::vector<model::Category>* DetailTopPage::categories() const {
  return model::AppModuleService::categories(config_.moduleIndex);
}

void DetailTopPage::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  updateSelectName(selectCategoryBtn_);
  // The file box of LargeAndOld File keeps the title of its last click.
  if (!config_.sameFile) updateSelectName(selectAllDetailBtn_);
  else retranslateSelectName(selectAllDetailBtn_);
  sortBtn_->retitle();
  searchField_->setPlaceholderText(L("Search"));
  reloadData();
  setHorizontal(topHorizontalLine_, bottomHorizontalLine_, leftHorizontalLine_, rightHorizontalLine_);
  const QColor background = settings::UIUtil::themeColor("table_background_date_font");
  shell::setBackgroundColor(detailOutlineView_->viewport(), background);
  shell::setBackgroundColor(categoryTableView_->viewport(), background);
  addColorToDetailScrollTopView(detailScrollTopView_);
  addColorToDetailScrollTopView(categoryHeader_);
}

void DetailTopPage::reloadData() {
  reloadCategory();
  selectCategoryRow(static_cast<int>(categoryRow_));
}

void DetailTopPage::reloadCategory() {
  const std::vector<model::Category>* cates = categories();
  categoryDD_->reloadData(cates ? *cates : kNoCategories);
}

void DetailTopPage::selectCategoryRow(int row) {
  const auto shown = clampedRow(row, categoryDD_->rowCount());
  if (!shown) {
    // Nothing to list: no row highlighted, no files (the row number stays
    // for the next result).
    shownCategory_ = -1;
    if (categoryTableView_->selectionModel()) categoryTableView_->selectionModel()->clear();
    reloadDetail();
    return;
  }
  categoryRow_ = *shown;
  shownCategory_ = categoryDD_->rowAt(static_cast<int>(*shown))->catalogueIndex;
  categoryTableView_->selectRowInCode(static_cast<int>(*shown));
  reloadDetail();
}

void DetailTopPage::reloadDetail() {
  const std::vector<model::Category>* cates = categories();
  if (cates == nullptr || shownCategory_ < 0 || static_cast<size_t>(shownCategory_) >= cates->size()) {
    detailDD_->reloadData({});
    return;
  }
  detailDD_->reloadData((*cates)[static_cast<size_t>(shownCategory_)].files);
}

void DetailTopPage::categoryUpdateStatus(int row) {
  const CategoryRow* record = categoryDD_->rowAt(row);
  if (record == nullptr) return;
  const int64_t place = record->catalogueIndex;
  if (cateUpdateState(clickedState(record->state), config_.moduleIndex, categoryTableView_, row)) {
    selectCategoryRow(row);
    refreshBottom();
  } else {
    reloadStale();
  }
  settings::UsageReporter::report(settings::UsageEvent::categoryButton,
                                  settings::UsageEvent::getCategoryScanButtonName(config_.moduleIndex, place));
}

void DetailTopPage::detailUpdateStatus(const QModelIndex& row) {
  const model::FolderInfo* node = detailDD_->nodeAt(row);
  if (node == nullptr || shownCategory_ < 0) return;
  const int64_t state = clickedState(node->checked);
  const bool topLevel = detailDD_->levelOf(row) == 0;
  const std::string url = node->url.absoluteString();
  if (!detailUpdateState(state, config_.moduleIndex, detailOutlineView_, row, shownCategory_)) return reloadStale();
  if (config_.sameFile && topLevel) mirrorSameFiles({std::string_view(url)}, state);
  categoryDD_->refreshStates(config_.moduleIndex);
  refreshBottom();
}

void DetailTopPage::mirrorSameFiles(const std::vector<std::string_view>& urls, int64_t state) {
  const std::vector<model::Category>* cates = categories();
  if (cates == nullptr) return;
  for (const auto& [category, positions] : sameFiles_.twins(*cates, urls, shownCategory_))
    model::AppModuleService::updateStates(state, config_.moduleIndex, category, positions, false);
}

void DetailTopPage::selectFiles(const QString& keywords) {
  if (config_.applicationList) {
    categoryDD_->searchFiles(keywords.toStdString());
    keepShownApplication();
  } else {
    detailDD_->searchFiles(keywords.toStdString());
  }
  settings::UsageReporter::report(settings::UsageEvent::searchButton,
                                  settings::UsageEvent::getSearchButtonName(config_.moduleIndex));
}

void DetailTopPage::keepShownApplication() {
  const int row = categoryDD_->rowOfCategory(shownCategory_);
  if (row < 0) {
    // The listed application is hidden: list the one now in its row.
    selectCategoryRow(static_cast<int>(categoryRow_));
    return;
  }
  categoryRow_ = row;
  categoryTableView_->selectRowInCode(row);
}

void DetailTopPage::selectAllCategoryAction() {
  if (!selectAllCategory(selectCategoryBtn_, config_.moduleIndex, categoryRow_, categoryTableView_))
    return reloadStale();
  reloadData();
  refreshBottom();
}

void DetailTopPage::selectAllDetailAction() {
  if (shownCategory_ < 0) {
    updateSelectName(selectAllDetailBtn_);
    return;
  }
  if (!selectAllDetail(selectAllDetailBtn_, config_.moduleIndex, shownCategory_, detailOutlineView_))
    return reloadStale();
  if (config_.sameFile) {
    std::vector<std::string_view> urls;  // views of the nodes' own URLs, alive through the call
    urls.reserve(detailDD_->filterFiles().size());
    for (size_t position : detailDD_->filterFiles()) urls.push_back(detailDD_->files()[position]->url.absoluteString());
    mirrorSameFiles(urls, selectAllDetailBtn_->checkState() == Qt::Checked ? model::kChecked : model::kUnchecked);
  }
  reloadData();
  refreshBottom();
}

void DetailTopPage::sortAction(int tag) {
  if (config_.applicationList) {
    categorySort(sortBtn_, tag, categoryDD_);
    keepShownApplication();
    return;
  }
  sort(sortBtn_, tag, detailOutlineView_, detailDD_);
}

void DetailTopPage::cannelSelectAllDetail() {
  reloadCategory();  // the clean changed the lists
  selectCategoryBtn_->setCheckState(Qt::Unchecked);
  selectAllCategory(selectCategoryBtn_, config_.moduleIndex, categoryRow_, categoryTableView_);
  reloadData();
  refreshBottom();
}

void DetailTopPage::reloadStale() {
  reloadData();
  refreshBottom();
}

DetailBottomPage* DetailTopPage::bottomPage() const {
  auto* page = dynamic_cast<DetailBottomPage*>(
      shell::counterpartOfPage(*this, true, model::PageTable::detailPageName(config_.key)));
  return page != nullptr && &page->config() == &config_ ? page : nullptr;
}

void DetailTopPage::refreshBottom() const {
  if (DetailBottomPage* bottom = bottomPage()) bottom->updateSelectItemNumberAndSize();
}

}  // namespace pages
