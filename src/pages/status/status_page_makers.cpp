#include "pages/status/status_page_makers.h"

#include "model/page_table.h"
#include "pages/status/status_bottom_detail_controller.h"
#include "pages/status/status_bottom_overview_controller.h"
#include "pages/status/status_top_detail_controller.h"
#include "pages/status/status_top_overview_contoller.h"

namespace pages {

void addStatusDetailPageMakers(shell::PageMakerTable& rows) {
  rows[*model::PageTable::childIndex("System Status Overview")] = {
      []() -> shell::ViewController* { return new status::StatusTopOverviewContoller(); },
      []() -> shell::ViewController* { return new status::StatusBottomOverviewController(); }};
  rows[*model::PageTable::childIndex("System Status Detail")] = {
      []() -> shell::ViewController* { return new status::StatusTopDetailController(); },
      []() -> shell::ViewController* { return new status::StatusBottomDetailController(); }};
}

}  // namespace pages
