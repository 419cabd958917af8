/*
 * Puts a generated result into the shared module catalogue, then drives a top and a bottom page
 * controller through a fixed series of user steps, timing them one by one. The result has to be in
 * place before the pages load. The steps depend on their order: the category shown, the sort
 * choice and the checkbox states carry over, so moving or dropping one changes what later labels
 * measure.
 */
#include "detail_pages_figures.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "model/app_module_service.h"
#include "model/module_index.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/detail_dd.h"
#include "pages/modules/detail/detail_pages.h"
#include "step_timer.h"

namespace bench {
namespace {

// Together 1,000,000 distinct files but 1,200,000 records, as twins get two. The printed labels
// spell these counts out and must be changed along with them.
constexpr size_t kTwins = 200'000;
constexpr size_t kSingles = 800'000;

// Derives the fields from i alone, so runs are repeatable and two calls with the same i describe
// the same file. 7919 shares no factor with 1,000,000, so names are shuffled yet unique: i = 1
// gives file-7919, i = 127 gives file-5713. Dates do repeat, after 86,400 files.
model::FolderInfoPtr record(size_t i, int64_t findex) {
  using namespace std::chrono;
  return model::FolderInfo::make({.findex = findex,
                                  .name = "file-" + std::to_string((i * 7919) % (kTwins + kSingles)) + ".dat",
                                  .size = static_cast<int64_t>(5'000'000 + (i * 104729) % 500'000'000),
                                  .date = platform::Date(seconds(1'500'000'000 + static_cast<int64_t>(i % 86400) * 97)),
                                  .url = platform::Url::fileURLWithPath("/home/u/f" + std::to_string(i))});
}

// Over 100 MB: the twins; Over 5 MB: the singles; Over a Year Old: the
// twins again, as second records; Over a Month Old: empty.
std::vector<model::Category> largeAndOldResult() {
  std::vector<model::Category> categories(4);
  const char* titles[] = {"Over 100 MB", "Over 5 MB", "Over a Year Old", "Over a Month Old"};
  for (size_t c = 0; c < 4; ++c) categories[c].title = titles[c];
  for (size_t i = 0; i < kTwins; ++i) {
    categories[0].files.push_back(record(i, static_cast<int64_t>(i)));
    categories[2].files.push_back(record(i, static_cast<int64_t>(i)));
  }
  // Starting at kTwins keeps these URLs apart from the twins', while findex starts again from 0
  // within the category.
  for (size_t i = 0; i < kSingles; ++i) categories[1].files.push_back(record(kTwins + i, static_cast<int64_t>(i)));
  for (auto& category : categories)
    for (const auto& file : category.files) category.size += file->size;
  return categories;
}

}  // namespace

void printDetailPageFigures() {
  constexpr int64_t kModule = model::module_index::kLargeAndOldFile;
  std::printf("\nLargeAndOld File detail pages, 1,000,000 files (200,000 in two categories)\n");
  auto& modules = model::AppModuleService::appModules();
  // Drops any earlier result first, so that freeing it is not counted in the build time.
  modules[kModule].categories.reset();
  timed("build the result", [&] { modules[kModule].categories = largeAndOldResult(); });

  pages::LargeAndOldFileTopDetailController top;
  pages::LargeAndOldFileBottomDetailController bottom;
  top.resize(1000, 560);
  bottom.resize(1000, 140);
  timed("show the pages (800,000 files listed)", [&] {
    top.viewWillAppear();
    top.selectCategoryRow(1);
    bottom.viewWillAppear();
    // Grabbing renders the widget into a pixmap, so layout and painting are timed although no
    // window is shown.
    top.grab();
    bottom.grab();
  });
  timed("search keystroke", [&] { top.searchField()->setText("7"); });
  timed("search cleared", [&] { top.searchField()->clear(); });
  timed("sort: Size (ascending)", [&] { top.sortAction(1); });
  timed("sort: Descending (size)", [&] { top.sortAction(6); });
  timed("sort: Date (descending)", [&] { top.sortAction(2); });
  timed("sort: Name (descending)", [&] { top.sortAction(0); });
  timed("sort: Ascending (name)", [&] { top.sortAction(5); });
  timed("file Select All on, 800,000 files", [&] {
    // A click toggles the box, so the on and off steps must stay paired.
    top.selectAllDetailBtn()->click();
    bottom.updateSelectItemNumberAndSize();
  });
  timed("file Select All off", [&] {
    top.selectAllDetailBtn()->click();
    bottom.updateSelectItemNumberAndSize();
  });
  top.selectCategoryRow(0);
  timed("file Select All on, 200,000 twins", [&] {
    top.selectAllDetailBtn()->click();
    bottom.updateSelectItemNumberAndSize();
  });
  timed("file Select All off, 200,000 twins", [&] {
    top.selectAllDetailBtn()->click();
    bottom.updateSelectItemNumberAndSize();
  });
  timed("category Select All on", [&] {
    top.selectCategoryBtn()->click();
    bottom.updateSelectItemNumberAndSize();
  });
  timed("category Select All off", [&] {
    top.selectCategoryBtn()->click();
    bottom.updateSelectItemNumberAndSize();
  });
  timed("one click on a twin, bar refreshed", [&] {
    top.detailUpdateStatus(top.detailDD()->index(17, 0));
    bottom.updateSelectItemNumberAndSize();
  });
  top.selectCategoryRow(1);
  timed("one click on a single file, bar refreshed", [&] {
    top.detailUpdateStatus(top.detailDD()->index(17, 0));
    bottom.updateSelectItemNumberAndSize();
  });
  // The temporary string behind c_str() lives until the printf call has finished.
  std::printf("  (same-file index built %d times; bar: %s)\n", top.sameFileIndex().builds(),
              bottom.selectItemNumberAndSizeLabel()->text().toStdString().c_str());
}

}  // namespace bench
