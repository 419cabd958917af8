#include "junk_detail_pages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cleaning/module_clean_service.h"
#include "model/app_module_service.h"
#include "settings/widgets/localized_text.h"
#include "shell/controller_walks.h"

namespace pageswalk {
namespace {

using settings::L;

const std::vector<model::Category>& junkCategories() {
  static const std::vector<model::Category> none;
  const auto& categories = model::AppModuleService::appModules()[kJunkFile].categories;
  return categories ? *categories : none;
}

}  // namespace

JunkDetailBottomPage::JunkDetailBottomPage()
    : totalSize(new QLabel(this)), selected(new QLabel(this)), reScanBtn(new QPushButton(this)), cleanBtn(new QPushButton(this)) {
  setObjectName("Junk File Detail");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setAlignment(Qt::AlignTop);
  auto* labels = new QVBoxLayout;
  labels->addWidget(totalSize);
  labels->addWidget(selected);
  layout->addLayout(labels, 1);
  layout->addWidget(reScanBtn, 0, Qt::AlignTop);
  layout->addWidget(cleanBtn, 0, Qt::AlignTop);
  connect(cleanBtn, &QPushButton::clicked, this, &JunkDetailBottomPage::clean);
}

void JunkDetailBottomPage::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  reScanBtn->setText("Re-Scan");
  cleanBtn->setText(L("Clean"));
  refreshTotals();
}

void JunkDetailBottomPage::refreshTotals() {
  updateSizeView(kJunkFile, totalSize);
  updateSelectItemNumberAndSize(kJunkFile, selected);
}

void JunkDetailBottomPage::clean() {
  if (!cleanModule(kJunkFile)) return;
  cleaning(reScanBtn, cleanBtn, totalSize);
  cleaning::ModuleCleanService::cleanModule(kJunkFile, cleanReceiver());
}

void JunkDetailBottomPage::cleanDidEnd(const pages::CleanEnd& end) {
  endClean(end, kJunkFile, {reScanBtn, cleanBtn, totalSize});
}

JunkDetailTopPage::JunkDetailTopPage()
    : categoryTable(new pages::CategoryTableView(this)),
      outline(new pages::DetailOutlineView(this)),
      selectAllFiles(new QCheckBox(this)),
      search(new QLineEdit(this)),
      sortPopup(new pages::SortPopup(true, this)) {
  setObjectName("Junk File Detail");
  categoryTable->setCategoryDD(&categoryDD);
  outline->setDetailDD(&detailDD);
  auto* bar = new QHBoxLayout;
  bar->addWidget(selectAllFiles);
  bar->addStretch();
  bar->addWidget(search);
  bar->addWidget(sortPopup);
  auto* right = new QVBoxLayout;
  right->addLayout(bar);
  right->addWidget(outline, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(categoryTable, 2);
  layout->addLayout(right, 3);

  categoryTable->selectCategoryRow = [this](int row) { showCategory(row); };
  connect(categoryTable, &pages::CategoryTableView::checkBoxClicked, this, [this](int row) {
    const pages::CategoryRow* record = categoryDD.rowAt(row);
    if (record == nullptr) return;
    cateUpdateState(pages::clickedState(record->state), kJunkFile, categoryTable, row);
    showCategory(row);
    selectionChanged();
  });
  connect(outline, &pages::DetailOutlineView::checkBoxClicked, this, [this](const QModelIndex& index) {
    const model::FolderInfo* node = detailDD.nodeAt(index);
    if (node == nullptr) return;
    detailUpdateState(pages::clickedState(node->checked), kJunkFile, outline, index, categoryRow);
    selectionChanged();
  });
  connect(selectAllFiles, &QCheckBox::clicked, this, [this] {
    selectAllDetail(selectAllFiles, kJunkFile, categoryRow, outline);
    selectionChanged();
  });
  connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { detailDD.searchFiles(text.toStdString()); });
  connect(sortPopup, &pages::SortPopup::itemChosen, this, [this](int tag) { sort(sortPopup, tag, outline, &detailDD); });
}

void JunkDetailTopPage::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  sortPopup->retitle();
  updateSelectName(selectAllFiles);
  categoryDD.reloadData(junkCategories());
  if (categoryDD.rowCount() > 0) {
    const int row = std::max(0, categoryDD.rowOfCategory(categoryRow));
    categoryTable->selectRowInCode(row);
    showCategory(row);
  } else {
    detailDD.reloadData({});
  }
}

void JunkDetailTopPage::showCategory(int row) {
  const pages::CategoryRow* record = categoryDD.rowAt(row);
  if (record == nullptr) return;
  categoryRow = record->catalogueIndex;
  detailDD.reloadData(junkCategories()[static_cast<size_t>(categoryRow)].files);
}

void JunkDetailTopPage::selectionChanged() {
  categoryDD.refreshStates(kJunkFile);
  if (auto* bottom = qobject_cast<JunkDetailBottomPage*>(shell::counterpartOfPage(*this, true, "Junk File Detail")))
    bottom->refreshTotals();
}

}  // namespace pageswalk
