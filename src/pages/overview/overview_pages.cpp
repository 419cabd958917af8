#include "pages/overview/overview_pages.h"

#include <cstdlib>

#include "model/page_table.h"
#include "pages/overview/overview_page_makers.h"
#include "pages/overview/shredder_overview_pages.h"

namespace pages {

const OverviewMember& detail::memberOf(int64_t moduleIndex) {
  const OverviewMember* member = overviewMember(moduleIndex);
  if (member == nullptr) std::abort();  // only the named classes call, with their own members' indices
  return *member;
}

namespace {

template <class Top, class Bottom>
void addPair(shell::PageMakerTable& rows, std::string_view module) {
  if (const auto index = model::PageTable::childIndex(model::PageTable::overviewPageName(module)))
    rows[*index] = {[]() -> shell::ViewController* { return new Top(); },
                    []() -> shell::ViewController* { return new Bottom(); }};
}

}  // namespace

void addOverviewPageMakers(shell::PageMakerTable& rows) {
  addPair<JunkFileTopOverviewController, JunkFileBottomOverViewController>(rows, "Junk File");
  addPair<ClutterTopOverviewController, ClutterBottomOverViewController>(rows, "Clutter");
  addPair<LargeAndOldFileTopOverviewController, LargeAndOldFileBottomOverViewController>(rows, "LargeAndOld File");
  addPair<DuplicateTopOverviewController, DuplicateBottomOverViewController>(rows, "Duplicate");
  addPair<SimilarTopOverviewController, SimilarBottomOverViewController>(rows, "Similar");
  addPair<UninstallTopOverviewController, UninstallBottomOverViewController>(rows, "Uninstall");
  addPair<ExtensionsTopOverviewController, ExtensionsBottomOverViewController>(rows, "Extensions");
  addPair<PrivacyTopOverviewController, PrivacyBottomOverViewController>(rows, "Privacy");
  addPair<ShredderTopOverviewController, ShredderBottomOverViewController>(rows, "Shredder");
}

}  // namespace pages
