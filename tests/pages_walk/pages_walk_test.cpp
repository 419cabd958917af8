// The page framework end to end, on a real X server: the real window with a
// Junk File Detail pair made of the framework's parts, the real Junk File
// scan and in-process clean on a fixture home. Junk File -> Detail -> check
// "User Cache" -> uncheck one file -> sort Size/Descending -> hover a row ->
// Clean -> confirm -> clean-done -> Back, with a screenshot of each step in
// tests/artifacts/pages.
#include <filesystem>

#include <QMainWindow>

#include <gtest/gtest.h>

#include "junk_detail_pages.h"
#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/framework/category_cell_view.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_cell_view.h"
#include "pages_support/xvfb_walk.h"
#include "platform/core/dispatch.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"
#include "shell/tab_switch_controller.h"

namespace {

namespace fs = std::filesystem;

TEST(PagesEndToEnd, ScanCheckSortCleanAndBack) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  const std::string big(40'000, 'x'), keep(2'000, 'x'), small(500, 'x'), thumb(3'000, 'x');
  walk.writeFile(".cache/big.dat", big);
  walk.writeFile(".cache/keep.bin", keep);
  walk.writeFile(".cache/small.log", small);
  for (const char* f : {"one", "two", "three"}) walk.writeFile(std::string(".cache/thumbs/") + f, thumb);
  const fs::path cache = fs::canonical(walk.home()) / ".cache";

  const int64_t detailIndex = *model::PageTable::childIndex("Junk File Detail");
  shell::setPageMakersForTesting(
      {{detailIndex,
        {[]() -> shell::ViewController* { return new pageswalk::JunkDetailTopPage(); },
         []() -> shell::ViewController* { return new pageswalk::JunkDetailBottomPage(); }}}});
  walk.launch();
  walk.window()->resize(1100, 720);
  walk.pump();
  shell::LeftTableViewController* sidebar = walk.sidebar();
    auto shown = [&](int half) { return walk.shownPage(half); };

  // Junk File, then its scan (the overview page is still a stand-in).
  walk.clickSidebarRow(2);
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"Junk File Overview", "Junk File Overview"}));
  walk.shot("1_junk_overview");
  bool scanned = false;
  platform::dispatch::globalQueue()->async([&scanned] {
    metrics::SystemStatusService::scanModule(2, [](const std::string&, int64_t) {}, [](float) {},
                                             [&scanned] { scanned = true; });
  });
  ASSERT_TRUE(walk.waitFor([&] { return scanned; }, std::chrono::seconds(20)));

  sidebar->convertToNewView(2, 1);
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"Junk File Detail", "Junk File Detail"}));
  auto* top = qobject_cast<pageswalk::JunkDetailTopPage*>(shown(0));
  auto* bottom = qobject_cast<pageswalk::JunkDetailBottomPage*>(shown(1));
  ASSERT_TRUE(top && bottom);
  walk.shot("2_junk_detail");

  // Check "User Cache".
  int userCacheRow = -1;
  for (int row = 0; row < top->categoryDD.rowCount(); ++row)
    if (top->categoryDD.rowAt(row)->title == "User Cache") userCacheRow = row;
  ASSERT_GE(userCacheRow, 0);
  const QRect cacheRect = top->categoryTable->visualRect(top->categoryDD.index(userCacheRow));
  walk.click(top->categoryTable->viewport(), pages::CategoryCellView::layoutOf(cacheRect).check.center());
  const int64_t cacheIndex = top->categoryDD.rowAt(userCacheRow)->catalogueIndex;
  const auto& junk = *model::AppModuleService::appModules()[2].categories;
  EXPECT_EQ(junk[static_cast<size_t>(cacheIndex)].state, 1);
  ASSERT_EQ(top->categoryRow, cacheIndex);
  ASSERT_EQ(top->detailDD.rowCount(), 4);
  walk.shot("3_user_cache_checked");

  // Uncheck keep.bin.
  auto rowNamed = [&](const std::string& n) {
    for (int row = 0; row < top->detailDD.rowCount(); ++row)
      if (top->detailDD.nodeAt(top->detailDD.index(row, 0))->name == n) return row;
    return -1;
  };
  auto checkOf = [&](int row) {
    return pages::DetailCellView::layoutOf(top->outline->visualRect(top->detailDD.index(row, 0))).check.center();
  };
  walk.click(top->outline->viewport(), checkOf(rowNamed("keep.bin")));
  EXPECT_EQ(top->detailDD.nodeAt(top->detailDD.index(rowNamed("keep.bin"), 0))->checked, 0);
  EXPECT_EQ(junk[static_cast<size_t>(cacheIndex)].state, -1);
  EXPECT_TRUE(bottom->selected->text().endsWith("/3 Item Selected")) << bottom->selected->text().toStdString();
  walk.shot("4_one_file_unchecked");

  // Sort by Size, Descending.
  top->sortPopup->actionWithTag(1)->trigger();
  top->sortPopup->actionWithTag(6)->trigger();
  std::vector<std::string> order;
  for (int row = 0; row < top->detailDD.rowCount(); ++row)
    order.push_back(top->detailDD.nodeAt(top->detailDD.index(row, 0))->name);
  EXPECT_EQ(order, (std::vector<std::string>{"big.dat", "thumbs", "keep.bin", "small.log"}));
  walk.shot("5_sorted_size_descending");

  // Hover a row: its reveal button shows.
  walk.hoverItem(top->outline, top->detailDD.index(1, 0));
  EXPECT_TRUE(walk.waitFor([&] { return top->outline->cellView()->hoveredRow() == top->detailDD.index(1, 0); }));
  walk.shot("6_row_hovered");

  // Clean, confirmed in the real alert.
  walk.answerNextAlert(0, "7_confirmation");
  walk.click(bottom->cleanBtn);
  ASSERT_TRUE(walk.waitFor([&] { return qobject_cast<pages::RightTopCleanDoneViewController*>(shown(0)) != nullptr; },
                           std::chrono::seconds(20)));
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"cleanDoneView", "cleanDoneView"}));
  auto* done = qobject_cast<pages::RightTopCleanDoneViewController*>(shown(0));
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 40'000 + 500 + 3 * 3'000);
  EXPECT_EQ(done->cleanSizeTextField()->text(), "50 KB");
  EXPECT_FALSE(fs::exists(cache / "big.dat"));
  EXPECT_FALSE(fs::exists(cache / "small.log"));
  EXPECT_FALSE(fs::exists(cache / "thumbs"));
  EXPECT_TRUE(fs::exists(cache / "keep.bin"));
  walk.shot("8_clean_done");

  auto* back = qobject_cast<pages::RightBottomCleanDoneViewController*>(shown(1));
  ASSERT_NE(back, nullptr);
  walk.click(back->backBtn());
  EXPECT_EQ(walk.shownPages(), (std::vector<std::string>{"Junk File Detail", "Junk File Detail"}));
  EXPECT_EQ(top->detailDD.rowCount(), 1) << "only the unchecked file is left";
  EXPECT_EQ(junk[static_cast<size_t>(cacheIndex)].state, 0) << "its box shows what is left: nothing checked";
  walk.shot("9_back_to_detail");
  shell::setPageMakersForTesting({});
}

}  // namespace
