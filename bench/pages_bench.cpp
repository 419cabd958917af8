// The page framework's lists at scale, offscreen: a category of 1,000,000
// files beside 999 small ones, 500,000 of its files listed again in a
// second category. Prints the time of each step a user can trigger.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCheckBox>

#include "detail_pages_figures.h"
#include "duplicate_pages_figures.h"
#include "model/app_module_service.h"
#include "model/services.h"
#include "offscreen_app.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/right_top_view_controller.h"
#include "step_timer.h"

namespace {

using bench::timed;

constexpr int64_t kModule = 4;
constexpr size_t kFiles = 1'000'000;
constexpr size_t kShared = 500'000;
constexpr size_t kCategories = 1000;

std::vector<model::Category> makeCategories() {
  using namespace std::chrono;
  std::vector<model::Category> categories(kCategories);
  auto file = [](size_t i, int64_t findex) {
    auto n = model::FolderInfo::make({.findex = findex,
                                      .name = "file-" + std::to_string((i * 7919) % kFiles) + ".dat",
                                      .size = static_cast<int64_t>((i * 104729) % 5'000'000),
                                      .date = platform::Date(seconds(1'600'000'000 + static_cast<int64_t>(i % 86400) * 97)),
                                      .url = platform::Url::fileURLWithPath("/data/f" + std::to_string(i))});
    return n;
  };
  categories[0].title = "Huge";
  for (size_t i = 0; i < kFiles; ++i) categories[0].files.push_back(file(i, static_cast<int64_t>(i)));
  categories[1].title = "Shared";
  for (size_t i = 0; i < kShared; ++i) categories[1].files.push_back(file(i * 2, static_cast<int64_t>(i)));
  for (size_t c = 2; c < kCategories; ++c) {
    categories[c].title = "Category " + std::to_string(c);
    categories[c].size = static_cast<int64_t>((c * 7727) % 100'000);
    for (int64_t f = 0; f < 10; ++f) categories[c].files.push_back(file(kFiles + c * 10 + static_cast<size_t>(f), f));
  }
  return categories;
}

}  // namespace

int main(int argc, char** argv) {
  bench::MainQueueApp app(argc, argv);
  auto& modules = model::AppModuleService::appModules();
  timed("build 1,000 categories, 1,510,000 nodes", [&] { modules[kModule].categories = makeCategories(); });
  auto& categories = *modules[kModule].categories;

  pages::RightTopViewController page;
  pages::DetailOutlineView outline;
  outline.resize(900, 700);
  pages::DetailDD dd({});
  outline.setDetailDD(&dd);
  timed("file outline: reload 1,000,000 files", [&] { dd.reloadData(categories[0].files); });
  timed("file outline: paint", [&] { outline.grab(); });
  timed("file outline: first search (folds names)", [&] { dd.searchFiles("file-12"); });
  timed("file outline: second search", [&] { dd.searchFiles("99"); });
  timed("file outline: search cleared", [&] { dd.searchFiles(""); });
  timed("file outline: sort by name, ascending", [&] { dd.sort("ascending", "name"); });
  timed("file outline: sort by size, descending", [&] { dd.sort("descending", "size"); });
  timed("file outline: sort by date, ascending", [&] { dd.sort("ascending", "date"); });
  timed("file outline: paint after sort", [&] { outline.grab(); });

  QCheckBox box;
  box.setCheckState(Qt::Checked);
  timed("Select All over 1,000,000 files", [&] { page.selectAllDetail(&box, kModule, 0, &outline); });
  box.setCheckState(Qt::Unchecked);
  timed("Select All, same files in 500,000 (off)", [&] { page.selectAllSameDetail(&box, kModule, 0, &outline, [] {}); });
  box.setCheckState(Qt::Checked);
  timed("Select All, same files in 500,000 (on)", [&] { page.selectAllSameDetail(&box, kModule, 0, &outline, [] {}); });
  model::SizeAndNumber selected;
  timed("selected count", [&] { selected = model::Services::calculateModuleSizeAndNumber(kModule); });
  std::printf("  (%lld files selected)\n", static_cast<long long>(selected.number));

  pages::CategoryTableView table;
  table.resize(500, 700);
  pages::CategoryDD categoryDD({});
  table.setCategoryDD(&categoryDD);
  timed("category table: reload 1,000 categories", [&] { categoryDD.reloadData(categories); });
  timed("category table: paint", [&] { table.grab(); });
  timed("category table: search", [&] { categoryDD.searchFiles("CATEGORY 9"); });
  categoryDD.searchFiles("");
  timed("category table: sort by size", [&] { categoryDD.sort("descending", "size"); });
  timed("category table: sort by name", [&] { categoryDD.sort("ascending", "name"); });
  box.setCheckState(Qt::Unchecked);
  timed("Select All over 1,000 categories", [&] { page.selectAllCategory(&box, kModule, 0, &table); });
  bench::printDuplicatePageFigures();
  bench::printDetailPageFigures();
  return 0;
}
