#include "pages/modules/shredder/tool_page_makers.h"

#include "model/page_table.h"
#include "pages/modules/extensions/extensions_bottom_detail_controller.h"
#include "pages/modules/extensions/extensions_top_detail_controller.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "pages/modules/shredder/shredder_top_detail_controller.h"

namespace pages {

void addToolPageMakers(shell::PageMakerTable& rows) {
  rows[*model::PageTable::childIndex("Shredder Detail")] = {
      []() -> shell::ViewController* { return new ShredderTopDetailController(); },
      []() -> shell::ViewController* { return new ShredderBottomDetailController(); }};
  rows[*model::PageTable::childIndex("Extensions Detail")] = {
      []() -> shell::ViewController* { return new ExtensionsTopDetailController(); },
      []() -> shell::ViewController* { return new ExtensionsBottomDetailController(); }};
}

}  // namespace pages
