#include "tool_window.h"

#include <QMainWindow>

#include "model/page_table.h"
#include "pages/modules/extensions/extensions_bottom_detail_controller.h"
#include "pages/modules/extensions/extensions_top_detail_controller.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "pages/modules/shredder/shredder_top_detail_controller.h"
#include "pages_support/no_status_item.h"
#include "shell/left_table_view_controller.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"

namespace toolpagestest {

ToolWindow::ToolWindow() {
  shell::setPageMakersForTesting({});
  app_ = shell::launchApplication(std::make_unique<pagetest::NoStatusItem>(), {.crashReporting = false});
}

ToolWindow::~ToolWindow() { app_.reset(); }

shell::LeftTableViewController* ToolWindow::sidebar() const {
  auto* root = qobject_cast<shell::RootViewController*>(app_->windowController->mainWindow()->centralWidget());
  return qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
}

shell::RightSplitController* ToolWindow::split() const { return sidebar()->rightSplitController(); }

shell::ViewController* ToolWindow::page(int half, const std::string& pageName) const {
  return split()->childViewController(half)->childViewController(*model::PageTable::childIndex(pageName));
}

pages::ShredderTopDetailController* ToolWindow::shredderTop() const {
  return dynamic_cast<pages::ShredderTopDetailController*>(page(0, "Shredder Detail"));
}

pages::ShredderBottomDetailController* ToolWindow::shredderBar() const {
  return dynamic_cast<pages::ShredderBottomDetailController*>(page(1, "Shredder Detail"));
}

pages::ExtensionsTopDetailController* ToolWindow::extensionsTop() const {
  return dynamic_cast<pages::ExtensionsTopDetailController*>(page(0, "Extensions Detail"));
}

pages::ExtensionsBottomDetailController* ToolWindow::extensionsBar() const {
  return dynamic_cast<pages::ExtensionsBottomDetailController*>(page(1, "Extensions Detail"));
}

std::pair<std::string, std::string> ToolWindow::shownPages() const {
  auto name = [this](int half) {
    auto* tabs = qobject_cast<shell::TabSwitchController*>(split()->childViewController(half));
    return model::PageTable::pageName(tabs->shownIndex()).value_or("?");
  };
  return {name(0), name(1)};
}

void ToolWindow::openModule(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 0);
  settle();
}

void ToolWindow::openDetail(int64_t moduleIndex) {
  openModule(moduleIndex);
  split()->rightBottomController()->transitionDetailOrOverview(
      model::PageTable::viewNumberConvertViewName(moduleIndex) + " Detail", shell::TransitionOption::slideLeft);
  settle();
}

}  // namespace toolpagestest
