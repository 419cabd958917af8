// The Privacy Detail pages at scale, offscreen: Google Chrome's category
// holding 1,000,000 traces in its eight kinds. Prints the time of each step
// a user can trigger on them: the reload, painting with a kind open, Select
// All, a search, a browser's box with the bar's totals, and the copy the
// outline keeps while a clean runs.
#include <chrono>
#include <cstdio>
#include <string>

#include <QCheckBox>
#include <QLineEdit>

#include "model/app_module_service.h"
#include "offscreen_app.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/privacy/privacy_bottom_detail_controller.h"
#include "pages/modules/privacy/privacy_top_detail_controller.h"
#include "platform/core/dispatch.h"
#include "privacy/privacy_service.h"
#include "step_timer.h"

namespace {

using bench::timed;

using privacy::PrivacyService;

constexpr size_t kTraces = 1'000'000;

// Eight kinds of 125,000 entries each; entries are web addresses, as most are.
std::vector<model::Category> makeCategories() {
  using namespace std::chrono;
  std::vector<model::Category> categories(3);
  categories[0].title = "Google Chrome";
  categories[1].title = "Firefox";
  categories[2].title = "Safari";
  const size_t perKind = kTraces / PrivacyService::allKinds.size();
  int64_t findex = 0;
  for (PrivacyService::BowserList kind : PrivacyService::allKinds) {
    auto node = model::FolderInfo::make({.findex = findex++,
                                         .name = std::string(PrivacyService::rawValue(kind)),
                                         .url = platform::Url::fileURLWithPath("")});
    node->children.reserve(perKind);
    for (size_t i = 0; i < perKind; ++i) {
      const std::string address = "https://site" + std::to_string(i) + ".example/page";
      node->children.push_back(model::FolderInfo::make(
          {.findex = static_cast<int64_t>(i),
           .name = address,
           .size = PrivacyService::singleSize,
           .date = platform::Date(seconds(1'600'000'000 + static_cast<int64_t>(i))),
           .url = platform::Url(address)}));
      node->size += PrivacyService::singleSize;
    }
    categories[0].size += node->size;
    categories[0].files.push_back(node);
  }
  return categories;
}

}  // namespace

int main(int argc, char** argv) {
  bench::MainQueueApp app(argc, argv);
  auto& modules = model::AppModuleService::appModules();
  timed("build 3 browsers, 1,000,000 traces", [&] { modules[PrivacyService::moduleIndex].categories = makeCategories(); });

  pages::PrivacyTopDetailController page;
  pages::PrivacyBottomDetailController bar;
  page.resize(1000, 700);
  auto* outline = page.detailOutlineView();
  timed("reload: browser table and Chrome's outline", [&] { page.reloadData(); });
  outline->expand(page.detailDD().index(0, 0));
  timed("paint with Visit History open (first paint, rules)", [&] { page.grab(); });
  timed("paint again (rules cached)", [&] { page.grab(); });
  timed("Select All of the outline (1,000,000 entries)", [&] { page.selectDetailBtn()->click(); });
  timed("bar: checked size and count", [&] { bar.updateSelectItemNumberAndSize(); });
  timed("search \"cook\"", [&] { page.searchField()->setText("cook"); });
  timed("search cleared", [&] { page.searchField()->clear(); });
  timed("Chrome's box off, with the bar's totals", [&] {
    page.categoryUpdateStatus(0);
    bar.updateSelectItemNumberAndSize();
    bar.updateSizeView();
  });
  timed("Chrome's box on, with the bar's totals", [&] {
    page.categoryUpdateStatus(0);
    bar.updateSelectItemNumberAndSize();
    bar.updateSizeView();
  });
  timed("a clean starts: the outline's copy", [&] { page.setCleaning(true); });
  timed("the clean ends: the outline reloaded", [&] {
    page.setCleaning(false);
    page.reloadData();
  });
  platform::dispatch::drainMain();
  return 0;
}
