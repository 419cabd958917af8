#include "pages/status/status_top_detail_controller.h"

#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/top_overview_page.h"
#include "pages/status/half_pages.h"
#include "pages/status/scan_all_rows.h"
#include "pages/status/status_bottom_detail_controller.h"
#include "pages/status/system_status_category_dd.h"
#include "pages/status/system_status_cell_view.h"
#include "platform/core/dispatch.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"

namespace pages::status {
namespace {

using metrics::SystemStatusService;

std::vector<model::Category>* statusCategories() {
  return model::AppModuleService::categories(SystemStatusService::moduleIndex);
}

}  // namespace

StatusTopDetailController::StatusTopDetailController(QWidget* parent) : RightTopViewController(parent) {
  setObjectName("System Status Detail");
  categoryView = new QListView(this);
  categoryView->setObjectName("categoryView");
  categoryView->setUniformItemSizes(true);
  categoryView->setSelectionMode(QAbstractItemView::SingleSelection);
  categoryView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  categoryView->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 8);
  layout->addWidget(categoryView);
}

void StatusTopDetailController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  reloadData();
  if (SystemStatusService::scanStatus() == 0) scan();
}

void StatusTopDetailController::reloadCategory() {
  const auto* categories = statusCategories();
  const std::vector<model::Category> copy = categories ? *categories : std::vector<model::Category>{};
  if (cateDD == nullptr) {
    cateDD = new SystemStatusCategoryDD(copy, [this](int64_t row) { selectRow(row); }, this);
    cateDD->selectEvent = [this](int64_t moduleIndex) { converToNewView(moduleIndex); };
    categoryView->setModel(cateDD);
  }
  // A reset drops the row widgets; every row gets a fresh one that reads
  // the current state and size.
  cateDD->reloadData(copy);
  for (int row = 0; row < cateDD->rowCount(); ++row)
    categoryView->setIndexWidget(cateDD->index(row), cateDD->tableView(row, categoryView->viewport()));
}

bool StatusTopDetailController::scan() {
  QPointer<StatusBottomDetailController> bottom(bottomHalf());
  QPointer<StatusTopDetailController> self(this);
  // A module scanning from its own overview is joined, not restarted: its
  // page keeps its own fraction and hears its end from its own scan.
  std::set<int64_t> joined;
  for (int64_t moduleIndex : kScanAllRowModules) {
    const auto& dict = SystemStatusService::scanDict();
    auto it = dict.find(model::PageTable::viewNumberConvertViewName(moduleIndex));
    if (it != dict.end() && it->second == 1) joined.insert(moduleIndex);
  }
  const bool granted = SystemStatusService::scan(
      [bottom](const std::string& text, int64_t size) {
        if (bottom) bottom->progress(text, size);
      },
      [bottom](float increment, int64_t moduleIndex) {
        if (bottom) bottom->showPercent(increment, moduleIndex);
      },
      [self](int64_t moduleIndex) {
        if (self) self->done(moduleIndex);
      });
  if (!granted) return false;

  SystemStatusService::scanStatus() = 1;
  scanDoneNumber = 0;
  marked_.clear();
  ended_.clear();
  joined_ = std::move(joined);
  if (auto* categories = statusCategories()) {
    const size_t rows = std::min(categories->size(), kScanAllRowModules.size());
    for (size_t row = 0; row < rows; ++row) {
      const std::string key = scanKeyOf((*categories)[row].title);
      SystemStatusService::scanDict()[key] = 1;
      shell::RightSplitController::viewStatusDict()[key] = 0;
      (*categories)[row].state = 0;
      marked_.insert(kScanAllRowModules[row]);
    }
  }
  for (int64_t moduleIndex : marked_)
    if (!joined_.contains(moduleIndex)) resetOverviewFraction(moduleIndex);
  if (bottom) bottom->scanAllStarted(static_cast<int64_t>(marked_.size()));
  return true;
}

void StatusTopDetailController::resetOverviewFraction(int64_t moduleIndex) {
  if (auto* top = overviewPageInHalf<TopOverviewPage>(rightTopTabSwitchController(), moduleIndex)) top->startScan();
}

void StatusTopDetailController::done(int64_t moduleIndex) {
  QPointer<StatusTopDetailController> self(this);
  platform::dispatch::mainQueue()->async([self, moduleIndex] {
    if (self) self->finishModule(moduleIndex);
  });
}

void StatusTopDetailController::finishModule(int64_t moduleIndex) {
  const auto row = rowOfModule(moduleIndex);
  if (!row || !marked_.contains(moduleIndex) || ended_.contains(moduleIndex)) return;
  ended_.insert(moduleIndex);
  SystemStatusService::scanDict()[model::PageTable::viewNumberConvertViewName(moduleIndex)] = -1;
  if (auto* categories = statusCategories(); categories && static_cast<size_t>(*row) < categories->size())
    (*categories)[static_cast<size_t>(*row)].state = 1;
  if (!joined_.contains(moduleIndex)) tellOverview(moduleIndex);
  reloadCategory();
  scanDone();
}

void StatusTopDetailController::tellOverview(int64_t moduleIndex) {
  auto* page = overviewPageInHalf<BottomOverviewPage>(rightBottomTabSwitchController(), moduleIndex);
  if (page == nullptr) return;
  if (convertView(moduleIndex)) {
    page->scanDone();
  } else {
    page->systemScanDone();
  }
}

shell::LeftTableViewController* StatusTopDetailController::sidebar() const {
  auto* left = leftTabSwitchController();
  return left ? qobject_cast<shell::LeftTableViewController*>(left->childViewController(0)) : nullptr;
}

bool StatusTopDetailController::convertView(int64_t moduleIndex) const {
  auto* table = sidebar();
  return table != nullptr && table->currentRow() == moduleIndex;
}

void StatusTopDetailController::scanDone() {
  ++scanDoneNumber;
  if (scanDoneNumber != static_cast<int64_t>(marked_.size())) return;
  SystemStatusService::scanStatus() = -1;
  if (auto* bottom = bottomHalf()) bottom->scanDone();
}

void StatusTopDetailController::converToNewView(int64_t moduleIndex) {
  if (auto* table = sidebar()) table->convertToNewView(moduleIndex, 1);
}

StatusBottomDetailController* StatusTopDetailController::bottomHalf() const {
  return pageInHalf<StatusBottomDetailController>(rightBottomTabSwitchController(), "System Status Detail");
}

}  // namespace pages::status
