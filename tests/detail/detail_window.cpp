#include "detail_window.h"

#include "model/page_table.h"
#include "shell/left_table_view_controller.h"

namespace detailtest {
namespace {

std::string detailName(int64_t moduleIndex) {
  return model::PageTable::detailPageName(model::PageTable::viewNumberConvertViewName(moduleIndex));
}

}  // namespace

pages::DetailTopPage* DetailWindow::topDetail(int64_t moduleIndex) const {
  return dynamic_cast<pages::DetailTopPage*>(page(0, detailName(moduleIndex)));
}

pages::DetailBottomPage* DetailWindow::bottomDetail(int64_t moduleIndex) const {
  return dynamic_cast<pages::DetailBottomPage*>(page(1, detailName(moduleIndex)));
}

void DetailWindow::openDetail(int64_t moduleIndex) {
  sidebar()->convertToNewView(moduleIndex, 1);
  settle();
}

}  // namespace detailtest
