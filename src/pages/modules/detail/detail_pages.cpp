#include "pages/modules/detail/detail_pages.h"

#include "model/page_table.h"

namespace pages {
namespace {

template <class Top, class Bottom>
void addPair(shell::PageMakerTable& rows, const DetailConfig& config) {
  if (const auto index = model::PageTable::childIndex(model::PageTable::detailPageName(config.key)))
    rows[*index] = {[]() -> shell::ViewController* { return new Top(); },
                    []() -> shell::ViewController* { return new Bottom(); }};
}

}  // namespace

void addDetailPageMakers(shell::PageMakerTable& rows) {
  addPair<JunkFileTopDetailController, JunkFileBottomDetailController>(rows, junkFileDetail());
  addPair<ClutterTopDetailController, ClutterBottomDetailController>(rows, clutterDetail());
  addPair<LargeAndOldFileTopDetailController, LargeAndOldFileBottomDetailController>(rows, largeAndOldFileDetail());
  addPair<UninstallTopDetailController, UninstallBottomDetailController>(rows, uninstallDetail());
}

}  // namespace pages
