#include "pages/framework/right_top_view_controller.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include "model/app_module_service.h"
#include "model/services.h"
#include "pages/framework/catalogue_edits.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/list_text.h"
#include "pages/framework/scan_animation_view.h"
#include "pages/framework/sort_popup.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/controller_walks.h"
#include "shell/right_split_controller.h"
#include "shell/widget_style.h"

namespace pages {
namespace {

using settings::L;

// The English title a select-all box shows, kept on the box.
constexpr char kSelectTitleProperty[] = "sweeporaSelectTitle";

const model::Module* moduleAt(int64_t index) {
  const auto& modules = model::AppModuleService::appModules();
  if (index < 0 || static_cast<size_t>(index) >= modules.size()) return nullptr;
  return &modules[static_cast<size_t>(index)];
}

// "Select All" / "Deselect All" from the edition's settings, translated.
void titleSelectAll(QCheckBox* cb) {
  const char* key = cb->checkState() == Qt::Checked ? "category_unselect_text" : "category_select_text";
  cb->setText(QString::fromStdString(settings::SettingInfo::localizedValueOf(key)));
}

int64_t stateOf(const QCheckBox* cb) { return cb->checkState() == Qt::Checked ? model::kChecked : model::kUnchecked; }

}  // namespace

RightTopViewController::RightTopViewController(QWidget* parent) : shell::ViewController(parent) {}

void RightTopViewController::viewDidLoad() {
  shell::ViewController::viewDidLoad();
  shell::setBackgroundColor(this, settings::UIUtil::themeColor("right_main_view_color"));
  if (rightTopTabSwitchController_ == nullptr)
    rightTopTabSwitchController_ = qobject_cast<shell::RightTopTabSwitchController*>(parentViewController());
  if (rightBottomTabSwitchController_ == nullptr) rightBottomTabSwitchController_ = shell::bottomHalfOfTopPage(*this);
  if (leftTabSwitchController_ == nullptr) leftTabSwitchController_ = shell::leftNodeOfTopPage(*this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RightTopViewController::updateWillApperaViewInScanning(QLabel* titleLabel, QLabel* descLabel, QLabel* imageViews,
                                                            std::string_view controllerName) {
  const model::Module* module = moduleAt(shell::RightSplitController::viewNameConvertViewNumber(controllerName));
  if (module == nullptr) return;
  titleLabel->setText(L(module->title));
  descLabel->setText(L(module->description));
  settings::UIUtil::setTextAttribute(titleLabel, settings::UIInfo::nsMyUI("module_title_font"), Qt::AlignCenter);
  settings::UIUtil::setTextAttribute(descLabel, settings::UIInfo::nsMyUI("module_header_font"), Qt::AlignCenter);
  imageViews->clear();
}

void RightTopViewController::updateWillApperaView(QLabel* titleLabel, QLabel* descLabel, QLabel* imageViews,
                                                  std::string_view controllerName) {
  updateWillApperaViewInScanning(titleLabel, descLabel, imageViews, controllerName);
  const model::Module* module = moduleAt(shell::RightSplitController::viewNameConvertViewNumber(controllerName));
  if (module != nullptr) imageViews->setPixmap(shell::bundleImage(module->image));
}

void RightTopViewController::viewChangeInScan(ScanAnimationView* animationView, QLabel* imageViews) {
  imageViews->hide();
  animationView->show();
  animationView->loading();
}

void RightTopViewController::viewChangeInScanDone(ScanAnimationView* animationView, QLabel* imageViews) {
  imageViews->show();
  animationView->hide();
  animationView->reset();
}

void RightTopViewController::percentChangeInScan(double percent, QLabel* percentLabel, int64_t /*moduleIndex*/) {
  percentLabel->setText(QString::fromStdString(scanPercentText(percent)));
  settings::UIUtil::setTextAttribute(percentLabel, settings::UIInfo::nsMyUI("module_title_font"), Qt::AlignCenter);
}

std::string RightTopViewController::handleString(std::string_view url) { return model::Services::handleString(url); }

void RightTopViewController::showPopup(const QString& title, const QString& desc, const QString& btnDesc) {
  Dialogs::current().runModal(this, DialogText{title, desc, {btnDesc.isEmpty() ? L("OK") : btnDesc}, {}});
}

void RightTopViewController::addColorToDetailScrollTopView(QWidget* detailScrollTopView) {
  shell::setBackgroundColor(detailScrollTopView, settings::UIUtil::themeColor("table_background_date_font"));
}

void RightTopViewController::setHorizontal(QFrame* top, QFrame* bottom, QFrame* left, QFrame* right) {
  const QColor line = settings::UIUtil::themeColor("horizontalLine-center-color");
  for (QFrame* box : {top, bottom, left, right}) {
    box->setFrameShape(QFrame::NoFrame);
    shell::setBackgroundColor(box, line);
  }
  top->setFixedHeight(1);
  bottom->setFixedHeight(1);
  left->setFixedWidth(1);
  right->setFixedWidth(1);
}

void RightTopViewController::updateSelectName(QCheckBox* btn) {
  const char* title = btn->checkState() == Qt::Checked ? "Deselect All" : "Select All";
  btn->setProperty(kSelectTitleProperty, QString::fromLatin1(title));
  btn->setText(L(title));
}

void RightTopViewController::retranslateSelectName(QCheckBox* btn) {
  const QString title = btn->property(kSelectTitleProperty).toString();
  if (!title.isEmpty()) btn->setText(L(title.toLatin1().constData()));
}

bool RightTopViewController::cateUpdateState(int64_t state, int64_t moduleIndex, CategoryTableView* cateTableView,
                                             int row) {
  CategoryDD* dd = cateTableView->categoryDD();
  const CategoryRow* record = dd ? dd->rowAt(row) : nullptr;
  if (record == nullptr) return true;
  if (!CategoryDD::isCatalogued(*record, model::AppModuleService::categories(moduleIndex))) return false;
  const CheckAddress address = categoryBoxAddress(record->catalogueIndex);
  model::AppModuleService::updateState(state, moduleIndex, address.categoryIndex, address.fileIndex,
                                       address.childrenIndex);
  dd->refreshStates(moduleIndex);
  cateTableView->selectRowInCode(row);
  return true;
}

namespace {

bool isCatalogued(const DetailDD& dd, const QModelIndex& row, int64_t moduleIndex, int64_t categoryRow) {
  const std::vector<model::Category>* categories = model::AppModuleService::categories(moduleIndex);
  return categories != nullptr && dd.isCatalogued(row, *categories, categoryRow);
}

}  // namespace

bool RightTopViewController::detailUpdateState(int64_t state, int64_t moduleIndex,
                                               DetailOutlineView* detailOutlineView, const QModelIndex& row,
                                               int64_t categoryRow) {
  DetailDD* dd = detailOutlineView->detailDD();
  model::FolderInfo* node = dd ? dd->nodeAt(row) : nullptr;
  if (node == nullptr) return true;
  if (!isCatalogued(*dd, row, moduleIndex, categoryRow)) return false;
  const QModelIndex parentRow = row.parent();
  const model::FolderInfo* parent = dd->nodeAt(parentRow);
  const int level = dd->levelOf(row);
  auto address = outlineBoxAddress(level, !node->children.empty(), node->findex, parent ? parent->findex : -1,
                                   categoryRow);
  if (!address) return true;
  model::AppModuleService::updateState(state, moduleIndex, address->categoryIndex, address->fileIndex,
                                       address->childrenIndex);
  if (level == 0) {
    dd->refreshRow(row, true);
  } else {
    dd->refreshRow(row, false);
    dd->refreshRow(parentRow, false);
  }
  return true;
}

bool RightTopViewController::detailSameFileUpdateState(int64_t state, int64_t moduleIndex,
                                                       DetailOutlineView* detailOutlineView, const QModelIndex& row,
                                                       int64_t categoryRow, const std::function<void()>& reloadData) {
  DetailDD* dd = detailOutlineView->detailDD();
  const model::FolderInfo* node = dd ? dd->nodeAt(row) : nullptr;
  if (node == nullptr) return true;
  const std::string url = node->url.absoluteString();
  if (!detailUpdateState(state, moduleIndex, detailOutlineView, row, categoryRow)) return false;
  // The state the click gave, applied now on this thread: nothing can
  // change the catalogue between the click and these updates.
  applyStateToSameFiles(moduleIndex, categoryRow, {std::string_view(url)}, state);
  if (reloadData) reloadData();
  return true;
}

namespace {

// The click that made a Select All box stale is taken back.
bool undoClick(QCheckBox* cb) {
  cb->setCheckState(cb->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  titleSelectAll(cb);
  return false;
}

}  // namespace

bool RightTopViewController::selectAllCategory(QCheckBox* cb, int64_t moduleIndex, int64_t /*categoryRow*/,
                                               CategoryTableView* categoryTableView) {
  titleSelectAll(cb);
  CategoryDD* dd = categoryTableView->categoryDD();
  const model::Module* module = moduleAt(moduleIndex);
  if (dd == nullptr || module == nullptr || !module->categories) return true;
  if (!dd->allCatalogued(&*module->categories)) return undoClick(cb);
  const int64_t state = stateOf(cb);
  for (size_t c = 0; c < module->categories->size(); ++c)
    model::AppModuleService::updateState(state, moduleIndex, static_cast<int64_t>(c), -1, -1);
  dd->refreshStates(moduleIndex);
  if (dd->rowCount() > 0) categoryTableView->selectRowInCode(dd->rowCount() - 1);
  return true;
}

namespace {

// The catalogue positions of the top-level rows the outline shows.
std::vector<int64_t> shownFileIndices(const DetailDD& dd) {
  std::vector<int64_t> indices;
  indices.reserve(dd.filterFiles().size());
  for (size_t position : dd.filterFiles()) indices.push_back(dd.files()[position]->findex);
  return indices;
}

bool allShownCatalogued(const DetailDD& dd, int64_t moduleIndex, int64_t categoryRow) {
  const std::vector<model::Category>* categories = model::AppModuleService::categories(moduleIndex);
  if (categories == nullptr) return dd.rowCount() == 0;
  return dd.shownCatalogued(*categories, categoryRow);
}

void repaintAll(DetailDD& dd) {
  const int rows = dd.rowCount();
  if (rows > 0) emit dd.dataChanged(dd.index(0, 0), dd.index(rows - 1, 0));
}

}  // namespace

bool RightTopViewController::selectAllDetail(QCheckBox* cb, int64_t moduleIndex, int64_t categoryRow,
                                             DetailOutlineView* detailOutlineView) {
  titleSelectAll(cb);
  DetailDD* dd = detailOutlineView->detailDD();
  if (dd == nullptr) return true;
  if (!allShownCatalogued(*dd, moduleIndex, categoryRow)) return undoClick(cb);
  model::AppModuleService::updateStates(stateOf(cb), moduleIndex, categoryRow, shownFileIndices(*dd), true);
  repaintAll(*dd);
  detailOutlineView->viewport()->update();
  return true;
}

bool RightTopViewController::selectAllSameDetail(QCheckBox* cb, int64_t moduleIndex, int64_t categoryRow,
                                                 DetailOutlineView* detailOutlineView,
                                                 const std::function<void()>& reloadData) {
  if (!selectAllDetail(cb, moduleIndex, categoryRow, detailOutlineView)) return false;
  DetailDD* dd = detailOutlineView->detailDD();
  if (dd == nullptr) return true;
  // Views of the nodes' own URLs: the nodes outlive the call.
  std::vector<std::string_view> urls;
  urls.reserve(dd->filterFiles().size());
  for (size_t position : dd->filterFiles()) urls.push_back(dd->files()[position]->url.absoluteString());
  applyStateToSameFiles(moduleIndex, categoryRow, urls, stateOf(cb));
  if (reloadData) reloadData();
  return true;
}

void RightTopViewController::sort(SortPopup* pub, int chosenTag, DetailOutlineView* detailOutlineView,
                                  DetailDD* detailDD) {
  std::vector<SortMenuItem> items = pub->items();
  auto request = chooseSortItem(items, chosenTag);
  pub->setItems(items);
  if (request && detailDD != nullptr) detailDD->sort(request->key, request->direction);
  if (detailOutlineView != nullptr) detailOutlineView->viewport()->update();
}

void RightTopViewController::categorySort(SortPopup* pub, int chosenTag, CategoryDD* categoryDD) {
  std::vector<SortMenuItem> items = pub->items();
  auto request = chooseSortItem(items, chosenTag);
  pub->setItems(items);
  if (request && categoryDD != nullptr) categoryDD->sort(request->key, request->direction);
}

}  // namespace pages
