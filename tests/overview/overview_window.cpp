#include "overview_window.h"

#include <algorithm>
#include <fstream>

#include <QMainWindow>

#include <nlohmann/json.hpp>

#include "model/page_table.h"
#include "pages/product_pages.h"
#include "pages_support/no_status_item.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"

namespace overviewtest {
OverviewWindow::OverviewWindow(shell::PageMakerTable rows) {
  shell::setPageMakersForTesting(std::move(rows));
  app_ = shell::launchApplication(std::make_unique<pagetest::NoStatusItem>(), {.crashReporting = false, .pages = pages::productPages()});
}

OverviewWindow::~OverviewWindow() {
  app_.reset();
  shell::setPageMakersForTesting({});
}

shell::LeftTableViewController* OverviewWindow::sidebar() const {
  auto* root = qobject_cast<shell::RootViewController*>(app_->windowController->mainWindow()->centralWidget());
  return qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
}

shell::RightSplitController* OverviewWindow::split() const { return sidebar()->rightSplitController(); }

shell::ViewController* OverviewWindow::page(int half, const std::string& pageName) const {
  return split()->childViewController(half)->childViewController(*model::PageTable::childIndex(pageName));
}

pages::TopOverviewPage* OverviewWindow::top(int64_t moduleIndex) const {
  return dynamic_cast<pages::TopOverviewPage*>(
      page(0, model::PageTable::overviewPageName(model::PageTable::viewNumberConvertViewName(moduleIndex))));
}

pages::BottomOverviewPage* OverviewWindow::bottom(int64_t moduleIndex) const {
  return dynamic_cast<pages::BottomOverviewPage*>(
      page(1, model::PageTable::overviewPageName(model::PageTable::viewNumberConvertViewName(moduleIndex))));
}

std::pair<std::string, std::string> OverviewWindow::shownPages() const {
  auto name = [this](int half) {
    auto* tabs = qobject_cast<shell::TabSwitchController*>(split()->childViewController(half));
    return model::PageTable::pageName(tabs->shownIndex()).value_or("?");
  };
  return {name(0), name(1)};
}

void OverviewWindow::openOverview(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 0);
  settle();
}

std::vector<std::pair<std::string, std::string>> OverviewWindow::events(size_t atLeast) const {
  return usageEvents({"RE-ViewButtonEvent", "ScanButtonEvent", "ChangePathEvent"}, atLeast);
}

std::vector<std::pair<std::string, std::string>> OverviewWindow::usageEvents(const std::vector<std::string>& names,
                                                                             size_t atLeast) const {
  std::vector<std::pair<std::string, std::string>> out;
  auto read = [&] {
    out.clear();
    std::ifstream log(logPath());
    for (std::string line; std::getline(log, line);) {
      auto json = nlohmann::json::parse(line, nullptr, false);
      if (json.is_discarded()) continue;
      const std::string event = json.value("event", "");
      if (std::find(names.begin(), names.end(), event) == names.end()) continue;
      out.emplace_back(event, json["attributes"].value("title", ""));
    }
    return out.size() >= atLeast;
  };
  waitFor(read, std::chrono::seconds(5));
  return out;
}

size_t OverviewWindow::eventMark() const {
  settle(std::chrono::milliseconds(150));
  return events().size();
}

}  // namespace overviewtest
