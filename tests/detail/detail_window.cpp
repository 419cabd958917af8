#include "detail_window.h"

#include <fstream>

#include <QMainWindow>

#include <nlohmann/json.hpp>

#include "model/page_table.h"
#include "pages_support/no_status_item.h"
#include "shell/left_table_view_controller.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "shell/tab_switch_controller.h"

namespace detailtest {

DetailWindow::DetailWindow() {
  app_ = shell::launchApplication(std::make_unique<pagetest::NoStatusItem>(), {.crashReporting = false});
}

DetailWindow::~DetailWindow() { app_.reset(); }

shell::LeftTableViewController* DetailWindow::sidebar() const {
  auto* root = qobject_cast<shell::RootViewController*>(app_->windowController->mainWindow()->centralWidget());
  return qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
}

shell::RightSplitController* DetailWindow::split() const { return sidebar()->rightSplitController(); }

namespace {

std::string detailName(int64_t moduleIndex) {
  return model::PageTable::detailPageName(model::PageTable::viewNumberConvertViewName(moduleIndex));
}

}  // namespace

pages::DetailTopPage* DetailWindow::top(int64_t moduleIndex) const {
  return dynamic_cast<pages::DetailTopPage*>(
      split()->childViewController(0)->childViewController(*model::PageTable::childIndex(detailName(moduleIndex))));
}

pages::DetailBottomPage* DetailWindow::bottom(int64_t moduleIndex) const {
  return dynamic_cast<pages::DetailBottomPage*>(
      split()->childViewController(1)->childViewController(*model::PageTable::childIndex(detailName(moduleIndex))));
}

std::pair<std::string, std::string> DetailWindow::shownPages() const {
  auto name = [this](int half) {
    auto* tabs = qobject_cast<shell::TabSwitchController*>(split()->childViewController(half));
    return model::PageTable::pageName(tabs->shownIndex()).value_or("?");
  };
  return {name(0), name(1)};
}

void DetailWindow::openDetail(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 1);
  settle();
}

void DetailWindow::openOverview(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 0);
  settle();
}

std::vector<std::pair<std::string, std::string>> DetailWindow::events(const std::string& name, size_t atLeast) const {
  std::vector<std::pair<std::string, std::string>> out;
  auto read = [&] {
    out.clear();
    std::ifstream log(logPath());
    for (std::string line; std::getline(log, line);) {
      auto json = nlohmann::json::parse(line, nullptr, false);
      if (json.is_discarded() || json.value("event", "") != name) continue;
      out.emplace_back(name, json["attributes"].value("title", ""));
    }
    return out.size() >= atLeast;
  };
  waitFor(read, std::chrono::seconds(5));
  return out;
}

}  // namespace detailtest
