#include "pages/modules/duplicate/group_list_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "duplicates/group_nodes.h"
#include "model/app_module_service.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/sort_popup.h"
#include "pages/modules/duplicate/copy_cell_view.h"
#include "pages/modules/duplicate/empty_note.h"
#include "pages/modules/duplicate/group_bottom_bar.h"
#include "pages/modules/duplicate/group_dd.h"
#include "pages/modules/duplicate/group_table_view.h"
#include "pages/modules/duplicate/preview_loader.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/widget_style.h"

namespace pages::duplicate {
namespace {

using settings::L;

int64_t stateOf(const QCheckBox* cb) { return cb->isChecked() ? model::kChecked : model::kUnchecked; }

const QSize kDefaultPreview(240, 180);
constexpr int kPreviewHeight = 140;
// The group table is never narrower: a title line then holds a file name of
// some twenty-five characters whole, in the smallest window too.
constexpr int kGroupTableMinWidth = 320;

}  // namespace

GroupListPage::GroupListPage(const Setup& setup, QWidget* parent)
    : RightTopViewController(parent),
      setup_(setup),
      categoryView_(new GroupTableView(this)),
      detailView_(new DetailOutlineView(this)),
      showImageView_(new QLabel(this)),
      selectCategoryBtn_(new QCheckBox(this)),
      selectDetailBtn_(new QCheckBox(this)),
      sortBtn_(new SortPopup(false, this, setup.sortTags)),
      searchBtn_(new QLineEdit(this)),
      groupDD_(new GroupDD(setup.moduleIndex, setup.refusesPlaceholder, this)),
      copyCell_(new CopyCellView()),
      emptyNote_(makeEmptyNote(this, Qt::AlignLeft | Qt::AlignVCenter)),
      preview_(new PreviewLoader(setup.iconsForOtherFiles, this)) {
  sortBtn_->setItems(initialSortItems(setup.sortTags));
  categoryView_->setGroupDD(groupDD_);
  detailDD_ = new DetailDD({}, this);
  detailDD_->selectDetailEvent = [this](const platform::Url& url) { reloadShowImageView(url); };
  detailView_->setDetailDD(detailDD_);
  detailView_->setCellView(copyCell_);
  showImageView_->setAlignment(Qt::AlignCenter);
  showImageView_->setFixedHeight(kPreviewHeight);
  showImageView_->setMinimumWidth(kPreviewHeight);
  showImageView_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  searchBtn_->setClearButtonEnabled(true);
  searchBtn_->setMaximumWidth(200);

  auto* left = new QVBoxLayout();
  auto* leftHead = new QHBoxLayout();
  leftHead->addWidget(selectCategoryBtn_);
  leftHead->addStretch(1);
  if (setup_.searchGroups) leftHead->addWidget(searchBtn_);
  leftHead->addWidget(sortBtn_);
  left->addLayout(leftHead);
  left->addWidget(categoryView_, 1);

  auto* right = new QVBoxLayout();
  auto* rightHead = new QHBoxLayout();
  rightHead->addWidget(selectDetailBtn_);
  rightHead->addStretch(1);
  if (!setup_.searchGroups) rightHead->addWidget(searchBtn_);
  right->addLayout(rightHead);
  // The copies above their preview: a copy's row keeps the column's whole
  // width for its name and folder.
  right->addWidget(detailView_, 1);
  right->addWidget(showImageView_);

  auto* lists = new QHBoxLayout();
  // The copies' names and folders need the room more than the group titles,
  // once these have theirs.
  categoryView_->setMinimumWidth(kGroupTableMinWidth);
  lists->addLayout(left, 2);
  lists->addLayout(right, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(emptyNote_);
  layout->addLayout(lists, 1);

  categoryView_->selectGroupRow = [this](int row) { selectCategoryRow(row); };
  connect(categoryView_, &GroupTableView::checkBoxClicked, this, &GroupListPage::categoryUpdateStatus);
  connect(detailView_, &DetailOutlineView::checkBoxClicked, this, &GroupListPage::detailUpdateStatus);
  connect(selectCategoryBtn_, &QCheckBox::clicked, this, [this] { selectAllCategoryAction(); });
  connect(selectDetailBtn_, &QCheckBox::clicked, this, [this] { selectAllDetailAction(); });
  connect(sortBtn_, &SortPopup::itemChosen, this, &GroupListPage::sortAction);
  connect(searchBtn_, &QLineEdit::textChanged, this, &GroupListPage::selectFiles);
  preview_->shown = [this](const QPixmap& preview) {
    shownPreview_ = preview;
    const QSize box = showImageView_->size();
    const bool fits = preview.width() <= box.width() && preview.height() <= box.height();
    showImageView_->setPixmap(fits || preview.isNull() ? preview
                                                       : preview.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  };
}

GroupListPage::~GroupListPage() = default;

void GroupListPage::viewDidLoad() {
  RightTopViewController::viewDidLoad();
  const QColor background = settings::UIUtil::themeColor("table_background_date_font");
  shell::setBackgroundColor(categoryView_, background);
  shell::setBackgroundColor(detailView_, background);
}

void GroupListPage::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  updateSelectName(selectDetailBtn_);
  updateSelectName(selectCategoryBtn_);
  sortBtn_->retitle();
  searchBtn_->setPlaceholderText(L("Search"));
  reloadCateData();
  reloadData();
}

const model::Category* GroupListPage::currentGroup() const { return groupDD_->groupAt(static_cast<int>(categoryRow)); }

void GroupListPage::reloadData() {
  const int64_t n = groupDD_->rowCount();
  if (categoryRow >= n) categoryRow = n > 0 ? n - 1 : 0;
  if (categoryRow < 0) categoryRow = 0;
  reloadCategory();
  selectCategoryRow(static_cast<int>(categoryRow));
  updateEmptyNote();
  showSelection();
}

void GroupListPage::showSelection() {
  const std::function<bool(const model::Category&)> refused = [this](const model::Category& group) {
    return groupDD_->refused(group);
  };
  selectCategoryBtn_->setChecked(allMarked<model::Category>(
      groupDD_->groups(), groupDD_->rows(),
      [this](const model::Category& group) { return groupDD_->liveState(group); }, refused));
  updateSelectName(selectCategoryBtn_);
  const model::Category* group = currentGroup();
  const bool copiesMarkable = group != nullptr && !refused(*group) && groupDD_->catalogueGroup(*group) != nullptr;
  selectDetailBtn_->setChecked(copiesMarkable &&
                               allMarked<model::FolderInfoPtr>(
                                   detailDD_->files(), detailDD_->filterFiles(),
                                   [](const model::FolderInfoPtr& copy) { return copy->checked; },
                                   [](const model::FolderInfoPtr& copy) { return copy == nullptr; }));
  updateSelectName(selectDetailBtn_);
}

void GroupListPage::updateEmptyNote() {
  showEmptyNote(emptyNote_, setup_.moduleIndex, !hasGroups(model::AppModuleService::categories(setup_.moduleIndex)));
}

void GroupListPage::reloadCategory() { categoryView_->selectRowInCode(static_cast<int>(categoryRow)); }

void GroupListPage::selectCategoryRow(int row) {
  categoryRow = row;
  reloadDetail();
}

void GroupListPage::reloadDetail() {
  const model::Category* group = currentGroup();
  if (group == nullptr) {
    copyCell_->setCopies({});
    detailDD_->reloadData({});
    return;
  }
  if (!group->files.empty() && group->files.front() != nullptr) reloadShowImageView(group->files.front()->url);
  copyCell_->setCopies(group->files);
  detailDD_->reloadData(group->files);
}

void GroupListPage::reloadShowImageView(const platform::Url& url) {
  QSize box = showImageView_->size();
  if (box.width() < 32 || box.height() < 32) box = kDefaultPreview;
  preview_->request(url.path(), box);
}

void GroupListPage::refuseEmpty(bool translated) {
  if (translated)
    showPopup(L("Error"), L("Empty category can't be choose"));
  else
    showPopup(QStringLiteral("Error"), QStringLiteral("Empty category can't be choose"));
}

void GroupListPage::categoryUpdateStatus(int row) {
  const model::Category* group = groupDD_->groupAt(row);
  if (group == nullptr) return;
  if (groupDD_->refused(*group) || !group->finder) {
    refuseEmpty(false);
  } else if (groupDD_->catalogueGroup(*group) == nullptr) {
    // The list changed under the page: show what is there now, change nothing.
    reloadCateData();
    reloadData();
  } else {
    const int64_t state = clickedState(groupDD_->liveState(*group));
    model::AppModuleService::updateState(state, setup_.moduleIndex, *group->finder, -1, -1);
    groupDD_->refreshRow(row);
    categoryView_->selectRowInCode(row);
    selectCategoryRow(row);
    showSelection();
  }
  updateBottomBar();
  settings::UsageReporter::report(settings::UsageEvent::categoryButton,
                                  settings::UsageEvent::getCategoryScanButtonName(setup_.moduleIndex, row));
}

void GroupListPage::detailUpdateStatus(const QModelIndex& index) {
  const model::FolderInfo* node = detailDD_->nodeAt(index);
  const model::Category* group = currentGroup();
  if (node == nullptr || group == nullptr) return;
  if ((setup_.refusesPlaceholder && duplicates::namesNoFile(*node)) || groupDD_->refused(*group) || !group->finder) {
    refuseEmpty(true);
    updateBottomBar();
    return;
  }
  if (groupDD_->catalogueGroup(*group) == nullptr) {
    reloadCateData();
    reloadData();
    return;
  }
  const int64_t state = clickedState(node->checked);
  if (setup_.mirrorSameFiles) {
    detailSameFileUpdateState(state, setup_.moduleIndex, detailView_, index, *group->finder, [this] {
      groupDD_->refreshAll();
      detailView_->viewport()->update();
    });
  } else {
    detailUpdateState(state, setup_.moduleIndex, detailView_, index, *group->finder);
    groupDD_->refreshRow(static_cast<int>(categoryRow));
  }
  showSelection();
  updateBottomBar();
}

namespace {

bool onlyRefused(const GroupDD& dd) { return !dd.groups().empty() && dd.refused(dd.groups().front()); }

}  // namespace

void GroupListPage::clearEveryGroup() {
  auto* categories = model::AppModuleService::categories(setup_.moduleIndex);
  if (categories == nullptr) return;
  for (size_t i = 0; i < categories->size(); ++i)
    if (!groupDD_->refused((*categories)[i]))
      model::AppModuleService::updateState(model::kUnchecked, setup_.moduleIndex, static_cast<int64_t>(i), -1, -1);
}

void GroupListPage::selectAllCategoryAction() {
  if (onlyRefused(*groupDD_)) {
    selectCategoryBtn_->setChecked(!selectCategoryBtn_->isChecked());  // the click changes nothing
    return;
  }
  // Only what the list shows, and only while it is what the catalogue holds.
  const std::optional<std::vector<int64_t>> finders = groupDD_->shownFinders();
  if (!finders) {
    selectCategoryBtn_->setChecked(!selectCategoryBtn_->isChecked());
    reloadCateData();
    reloadData();
    updateBottomBar();
    return;
  }
  const int64_t state = stateOf(selectCategoryBtn_);
  for (int64_t finder : *finders) model::AppModuleService::updateState(state, setup_.moduleIndex, finder, -1, -1);
  groupDD_->refreshAll();
  reloadData();
  updateBottomBar();
}

void GroupListPage::selectAllDetailAction() {
  const model::Category* group = currentGroup();
  if (onlyRefused(*groupDD_) || group == nullptr || groupDD_->refused(*group) || !group->finder ||
      groupDD_->catalogueGroup(*group) == nullptr) {
    selectDetailBtn_->setChecked(!selectDetailBtn_->isChecked());
    return;
  }
  if (setup_.mirrorSameFiles) {
    selectAllSameDetail(selectDetailBtn_, setup_.moduleIndex, *group->finder, detailView_, [this] {
      groupDD_->refreshAll();
      detailView_->viewport()->update();
    });
  } else {
    selectAllDetail(selectDetailBtn_, setup_.moduleIndex, *group->finder, detailView_);
    groupDD_->refreshRow(static_cast<int>(categoryRow));
  }
  showSelection();
  updateBottomBar();
}

void GroupListPage::sortAction(int tag) {
  std::vector<SortMenuItem> items = sortBtn_->items();
  const auto request = chooseGroupSortItem(items, tag, setup_.sortTags);
  sortBtn_->setItems(items);
  if (request) groupDD_->sort(*request);
  reloadData();
}

void GroupListPage::selectFiles(const QString& text) {
  if (!setup_.searchGroups) {
    detailDD_->searchFiles(text.toStdString());
    showSelection();
    return;
  }
  groupDD_->searchFiles(text.toStdString());
  categoryRow = 0;
  reloadData();
  settings::UsageReporter::report(settings::UsageEvent::searchButton,
                                  settings::UsageEvent::getSearchButtonName(setup_.moduleIndex));
}

void GroupListPage::cannelSelectAllDetail() {
  clearEveryGroup();
  reloadCateData();
  reloadData();
  updateBottomBar();
}

void GroupListPage::updateBottomBar() {
  if (GroupBottomBar* bar = bottomBar()) bar->updateSelectItemNumberAndSize();
}

}  // namespace pages::duplicate
