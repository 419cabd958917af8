// The LargeAndOld File result pages end to end, on a real X server: the real
// window, scan and in-process clean on a fixture home holding a sparse
// 120 MiB file two years old and two smaller files. Sidebar -> Scan ->
// Detail -> check the big file in "Over 100 MB" -> checked in "Over a Year
// Old" too, one item selected -> Clean -> confirm on the real alert ->
// clean-done with its size -> Back -> listed nowhere; on disk only it went.
// A screenshot of each step lands in tests/artifacts/detail.
#include <chrono>
#include <filesystem>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/module_index.h"
#include "pages/framework/byte_count_text.h"
#include "pages/framework/category_cell_view.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/detail/detail_pages.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages_support/xvfb_walk.h"
#include "shell/right_split_controller.h"
#include "shell/tab_switch_controller.h"

namespace {

namespace fs = std::filesystem;
namespace mi = model::module_index;

constexpr int64_t kBig = 120LL * 1024 * 1024;

fs::path aged(const fs::path& file, std::chrono::hours age) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
  return file;
}

TEST(DetailEndToEnd, LargeAndOldFileCheckedOnceCleanedOnce) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  const auto twoYears = std::chrono::hours(24 * 730);
  const fs::path big = walk.writeFile("Movies/holiday.iso");
  fs::resize_file(big, kBig);  // sparse: no blocks written
  aged(big, twoYears);
  const fs::path clip = walk.writeFile("Movies/clip.mov");
  fs::resize_file(clip, 6LL * 1024 * 1024);
  const fs::path notes = aged(walk.writeFile("Documents/notes.txt", std::string(2'000, 'n')), twoYears);

  walk.launch();
  walk.window()->resize(1100, 720);
  walk.pump();
    auto shown = [&](int half) { return walk.shownPage(half); };

  walk.clickSidebarRow(static_cast<int>(mi::kLargeAndOldFile));
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"LargeAndOld File Overview", "LargeAndOld File Overview"}));
  walk.shot("1_overview");

  auto* overview = dynamic_cast<pages::BottomOverviewPage*>(shown(1));
  ASSERT_NE(overview, nullptr);
  walk.click(overview->scanBtn());
  ASSERT_TRUE(walk.waitFor([&] { return walk.shownPages().front() == "LargeAndOld File Detail"; },
                           std::chrono::seconds(30)));
  auto* top = dynamic_cast<pages::LargeAndOldFileTopDetailController*>(shown(0));
  auto* bottom = dynamic_cast<pages::LargeAndOldFileBottomDetailController*>(shown(1));
  ASSERT_TRUE(top && bottom);
  walk.pump();
  walk.shot("2_detail");

  pages::CategoryDD* categories = top->categoryDD();
  auto rowTitled = [&](const std::string& title) {
    for (int row = 0; row < categories->rowCount(); ++row)
      if (categories->rowAt(row)->title == title) return row;
    return -1;
  };
  auto listed = [&](const std::string& name) {
    pages::DetailDD* files = top->detailDD();
    for (int row = 0; row < files->rowCount(); ++row)
      if (files->nodeAt(files->index(row, 0))->name == name) return row;
    return -1;
  };
  const int over100 = rowTitled("Over 100 MB");
  const int overYear = rowTitled("Over a Year Old");
  ASSERT_GE(over100, 0);
  ASSERT_GE(overYear, 0);

  walk.clickItem(top->categoryTableView(), categories->index(over100));
  ASSERT_EQ(top->shownCategory(), categories->rowAt(over100)->catalogueIndex);
  const int bigRow = listed("holiday.iso");
  ASSERT_GE(bigRow, 0);
  const QRect bigRect = top->detailOutlineView()->visualRect(top->detailDD()->index(bigRow, 0));
  walk.click(top->detailOutlineView()->viewport(), pages::DetailCellView::layoutOf(bigRect).check.center());
  EXPECT_EQ(top->detailDD()->nodeAt(top->detailDD()->index(bigRow, 0))->checked, 1);
  const std::string oneSelected = pages::byteCountText(kBig) + "/1 Item Selected";
  EXPECT_EQ(bottom->selectItemNumberAndSizeLabel()->text().toStdString(), oneSelected);
  walk.shot("3_big_file_checked");

  walk.clickItem(top->categoryTableView(), categories->index(overYear));
  const int twinRow = listed("holiday.iso");
  ASSERT_GE(twinRow, 0);
  EXPECT_EQ(top->detailDD()->nodeAt(top->detailDD()->index(twinRow, 0))->checked, 1) << "the same mark";
  EXPECT_EQ(top->detailDD()->nodeAt(top->detailDD()->index(listed("notes.txt"), 0))->checked, 0);
  EXPECT_EQ(categories->rowAt(overYear)->state, -1);
  EXPECT_EQ(bottom->selectItemNumberAndSizeLabel()->text().toStdString(), oneSelected) << "counted once";
  walk.shot("4_checked_in_over_a_year_old");

  walk.answerNextAlert(0, "5_confirmation");
  walk.click(bottom->cleanBtn());
  ASSERT_TRUE(walk.waitFor([&] { return walk.shownPages().front() == "cleanDoneView"; }, std::chrono::seconds(20)));
  auto* done = qobject_cast<pages::RightTopCleanDoneViewController*>(shown(0));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->cleanSizeTextField()->text().toStdString(), pages::byteCountText(kBig));
  walk.shot("6_clean_done");

  auto* back = qobject_cast<pages::RightBottomCleanDoneViewController*>(shown(1));
  ASSERT_NE(back, nullptr);
  walk.click(back->backBtn());
  ASSERT_TRUE(walk.waitFor([&] {
    return walk.shownPages() == std::vector<std::string>{"LargeAndOld File Detail", "LargeAndOld File Detail"};
  }));
  EXPECT_EQ(bottom->selectItemNumberAndSizeLabel()->text().toStdString(), pages::byteCountText(0) + "/0 Item Selected");
  for (const auto& category : *model::AppModuleService::categories(mi::kLargeAndOldFile))
    for (const auto& file : category.files) EXPECT_NE(file->name, "holiday.iso") << category.title;
  EXPECT_EQ(listed("holiday.iso"), -1);
  walk.shot("7_back_listed_nowhere");

  EXPECT_FALSE(fs::exists(big));
  EXPECT_TRUE(fs::exists(clip));
  EXPECT_TRUE(fs::exists(notes));
}

}  // namespace
