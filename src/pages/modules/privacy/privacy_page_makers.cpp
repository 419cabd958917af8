#include "pages/modules/privacy/privacy_page_makers.h"

#include "model/page_table.h"
#include "pages/modules/privacy/privacy_bottom_detail_controller.h"
#include "pages/modules/privacy/privacy_top_detail_controller.h"

namespace pages {

void addPrivacyPageMakers(shell::PageMakerTable& rows) {
  const auto index = model::PageTable::childIndex("Privacy Detail");
  if (!index) return;
  rows[*index] = {[]() -> shell::ViewController* { return new PrivacyTopDetailController(); },
                  []() -> shell::ViewController* { return new PrivacyBottomDetailController(); }};
}

}  // namespace pages
