#include "dup_window.h"

#include <fstream>

#include <QMainWindow>
#include <QPushButton>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/top_overview_page.h"
#include "pages/product_pages.h"
#include "pages_support/no_status_item.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"

namespace duptest {

DupWindow::DupWindow() {
  pages::DuplicateTopAllKindController::setAnimationDurationForTesting(std::chrono::milliseconds(0));
  app_ = shell::launchApplication(std::make_unique<pagetest::NoStatusItem>(), {.crashReporting = false, .pages = pages::productPages()});
}

DupWindow::~DupWindow() {
  app_.reset();
  pages::DuplicateTopAllKindController::setAnimationDurationForTesting(std::chrono::milliseconds(2000));
  pages::DuplicateTabSwitchController::resetForTesting();
}

void DupWindow::installGroups(int64_t moduleIndex, const std::vector<GroupShape>& shapes) {
  std::vector<model::Category> categories;
  for (size_t g = 0; g < shapes.size(); ++g) {
    model::Category category;
    category.title = shapes[g].title;
    category.image = "App_Cache";
    category.type = shapes[g].type;
    category.finder = static_cast<int64_t>(g);
    for (size_t c = 0; c < shapes[g].copies.size(); ++c) {
      const CopyShape& copy = shapes[g].copies[c];
      const auto path = home() / ("g" + std::to_string(g)) / copy.name;
      if (copy.onDisk) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(copy.size), 'x');
      }
      category.files.push_back(model::FolderInfo::make({.findex = static_cast<int64_t>(c),
                                                        .name = copy.name,
                                                        .size = copy.size,
                                                        .url = platform::Url::fileURLWithPath(path.string()),
                                                        .checked = copy.checked}));
    }
    if (!category.files.empty()) category.size = category.files.front()->size;
    category.state = model::AppModuleService::calculateParentState(category.files);
    categories.push_back(std::move(category));
  }
  model::AppModuleService::appModules()[static_cast<size_t>(moduleIndex)].categories = std::move(categories);
}

std::vector<model::Category>& DupWindow::groups(int64_t moduleIndex) const {
  return *model::AppModuleService::appModules()[static_cast<size_t>(moduleIndex)].categories;
}

shell::LeftTableViewController* DupWindow::sidebar() const {
  auto* root = qobject_cast<shell::RootViewController*>(app_->windowController->mainWindow()->centralWidget());
  return qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
}

shell::RightSplitController* DupWindow::split() const { return sidebar()->rightSplitController(); }

void DupWindow::openDetail(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 1);
  settle();
}

void DupWindow::openOverview(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 0);
  settle();
}

std::string DupWindow::shownTop() const {
  auto* tabs = qobject_cast<shell::TabSwitchController*>(split()->childViewController(0));
  return model::PageTable::pageName(tabs->shownIndex()).value_or("?");
}

namespace {

template <class T>
T* pageOf(const shell::RightSplitController* split, int half, const char* name) {
  return qobject_cast<T*>(split->childViewController(half)->childViewController(*model::PageTable::childIndex(name)));
}

}  // namespace

pages::DuplicateTopDetailController* DupWindow::dupTop() const {
  return pageOf<pages::DuplicateTopDetailController>(split(), 0, "Duplicate Detail");
}
pages::DuplicateTopKindController* DupWindow::kinds() const { return dupTop()->kindPage(); }
pages::DuplicateBottomDetailController* DupWindow::dupBar() const {
  return pageOf<pages::DuplicateBottomDetailController>(split(), 1, "Duplicate Detail");
}
pages::SimilarTopDetailController* DupWindow::simTop() const {
  return pageOf<pages::SimilarTopDetailController>(split(), 0, "Similar Detail");
}
pages::SimilarBottomDetailController* DupWindow::simBar() const {
  return pageOf<pages::SimilarBottomDetailController>(split(), 1, "Similar Detail");
}

pages::TopOverviewPage* DupWindow::overviewTop(int64_t moduleIndex) const {
  const std::string name = moduleIndex == 6 ? "Duplicate Overview" : "Similar Overview";
  return pageOf<pages::TopOverviewPage>(split(), 0, name.c_str());
}

pages::BottomOverviewPage* DupWindow::overviewBottom(int64_t moduleIndex) const {
  const std::string name = moduleIndex == 6 ? "Duplicate Overview" : "Similar Overview";
  return dynamic_cast<pages::BottomOverviewPage*>(
      split()->childViewController(1)->childViewController(*model::PageTable::childIndex(name)));
}

QMainWindow* DupWindow::window() const { return app_->windowController->mainWindow(); }

void DupWindow::scanFromOverview(int64_t moduleIndex) {
  openOverview(moduleIndex);
  overviewBottom(moduleIndex)->scan();  // after a first scan the button opens the results
  const std::string detail = moduleIndex == 6 ? "Duplicate Detail" : "Similar Detail";
  EXPECT_TRUE(waitFor([&] { return shownTop() == detail; }, std::chrono::seconds(60)));
  settle();
}

void DupWindow::pressKind(size_t i) {
  dupTop()->kindButton(i)->click();
  settle();
}

std::vector<int64_t> DupWindow::marks(int64_t moduleIndex) const {
  std::vector<int64_t> out;
  for (const auto& group : groups(moduleIndex))
    for (const auto& copy : group.files) out.push_back(copy->checked);
  return out;
}

}  // namespace duptest
