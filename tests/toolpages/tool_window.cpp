#include "tool_window.h"

#include "model/page_table.h"
#include "pages/modules/extensions/extensions_bottom_detail_controller.h"
#include "pages/modules/extensions/extensions_top_detail_controller.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "pages/modules/shredder/shredder_top_detail_controller.h"
#include "shell/right_split_controller.h"

namespace toolpagestest {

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

void ToolWindow::openDetail(int64_t moduleIndex) {
  openOverview(moduleIndex);
  split()->rightBottomController()->transitionDetailOrOverview(
      model::PageTable::viewNumberConvertViewName(moduleIndex) + " Detail", shell::TransitionOption::slideLeft);
  settle();
}

}  // namespace toolpagestest
