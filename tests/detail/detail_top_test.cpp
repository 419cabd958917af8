// The top detail pages in the real window, offscreen: tri-state boxes, the
// search and the sort, the same file in two LargeAndOld File categories and
// the Uninstall application list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "detail_window.h"
#include "model/app_module_service.h"
#include "model/module_index.h"
#include "pages/framework/byte_count_text.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages_support/catalogue_builder.h"

namespace {

namespace mi = model::module_index;
using pagetest::CatalogueBuilder;

std::vector<model::Category>& cates(int64_t module) { return *model::AppModuleService::categories(module); }

class DetailTop : public detailtest::DetailWindow {
 protected:
  std::string selectedLine(int64_t module) const {
    return bottomDetail(module)->selectItemNumberAndSizeLabel()->text().toStdString();
  }
  static std::string line(int64_t bytes, int64_t number) {
    return pages::byteCountText(bytes) + "/" + std::to_string(number) + " Item Selected";
  }
};

TEST_F(DetailTop, PagesAreTheDetailPagesOfTheirModules) {
  for (int64_t module : {mi::kJunkFile, mi::kClutter, mi::kLargeAndOldFile, mi::kUninstall}) {
    ASSERT_NE(topDetail(module), nullptr) << module;
    ASSERT_NE(bottomDetail(module), nullptr) << module;
    EXPECT_EQ(topDetail(module)->config().moduleIndex, module);
    EXPECT_EQ(bottomDetail(module)->config().moduleIndex, module);
  }
  EXPECT_NE(dynamic_cast<pages::UninstallTopDetailController*>(topDetail(mi::kUninstall)), nullptr);
  EXPECT_NE(dynamic_cast<pages::JunkFileBottomDetailController*>(bottomDetail(mi::kJunkFile)), nullptr);
}

// Clutter's two levels: a child, all children, none; a mixed box turns on;
// the category row and the bar follow every click; an empty category stays 0.
TEST_F(DetailTop, TriStateAcrossChildrenFilesAndCategories) {
  CatalogueBuilder()
      .module(mi::kClutter)
      .category("Localization", {{.name = "Editor", .children = {{.name = "de", .size = 10},
                                                                   {.name = "fr", .size = 20},
                                                                   {.name = "ja", .size = 40}}},
                                 {.name = "lone.bin", .size = 5}})
      .category("Mail")
      .install();
  openDetail(mi::kClutter);
  auto* page = topDetail(mi::kClutter);
  pages::DetailDD* dd = page->detailDD();
  const QModelIndex app = dd->index(0, 0);
  const auto& editor = cates(mi::kClutter)[0].files[0];

  page->detailUpdateStatus(dd->index(0, 0, app));
  EXPECT_EQ(editor->children[0]->checked, 1);
  EXPECT_EQ(editor->checked, -1);
  EXPECT_EQ(cates(mi::kClutter)[0].state, -1);
  EXPECT_EQ(page->categoryDD()->rowAt(0)->state, -1) << "the category row follows without a reload";
  EXPECT_EQ(selectedLine(mi::kClutter), line(10, 1)) << "only the child counts";

  page->detailUpdateStatus(dd->index(1, 0, app));
  page->detailUpdateStatus(dd->index(2, 0, app));
  EXPECT_EQ(editor->checked, 1);
  EXPECT_EQ(selectedLine(mi::kClutter), line(70, 1)) << "a whole application is one item";

  page->detailUpdateStatus(app);
  EXPECT_EQ(editor->checked, 0);
  for (const auto& child : editor->children) EXPECT_EQ(child->checked, 0);
  EXPECT_EQ(cates(mi::kClutter)[0].state, 0);

  page->detailUpdateStatus(dd->index(1, 0, app));
  page->detailUpdateStatus(app);
  EXPECT_EQ(editor->checked, 1) << "a mixed box turns on";
  for (const auto& child : editor->children) EXPECT_EQ(child->checked, 1);
  EXPECT_EQ(cates(mi::kClutter)[0].state, -1) << "lone.bin is still off";

  page->categoryUpdateStatus(1);
  EXPECT_EQ(cates(mi::kClutter)[1].state, 0) << "an empty category follows its (no) files";
  EXPECT_EQ(page->shownCategory(), 1) << "the clicked category is listed";
  EXPECT_EQ(events("CategoryButtonEvent", 1).back().second, "Mail Category Button");
}

// With a search and a sort in force a file box still reaches its own record.
TEST_F(DetailTop, SearchAndSortLeaveEveryClickOnItsRecord) {
  CatalogueBuilder()
      .module(mi::kJunkFile)
      .category("User Cache", {{.name = "b.log", .size = 30}, {.name = "a.log", .size = 10}, {.name = "c.tmp", .size = 20}})
      .category("Logs", {{.name = "x.log", .size = 1}})
      .install();
  openDetail(mi::kJunkFile);
  auto* page = topDetail(mi::kJunkFile);
  page->searchField()->setText("LOG");
  page->sortAction(1);  // Size, Ascending
  pages::DetailDD* dd = page->detailDD();
  ASSERT_EQ(dd->rowCount(), 2);
  EXPECT_EQ(dd->nodeAt(dd->index(0, 0))->name, "a.log");
  page->detailUpdateStatus(dd->index(0, 0));
  const auto& files = cates(mi::kJunkFile)[0].files;
  EXPECT_EQ(files[1]->checked, 1);
  EXPECT_EQ(files[0]->checked, 0);
  EXPECT_EQ(dd->nodeAt(dd->index(0, 0))->name, "a.log") << "a click keeps the sorted order";

  // The search stays in force for the next category.
  page->selectCategoryRow(1);
  EXPECT_EQ(dd->rowCount(), 1);
  page->searchField()->clear();
  page->selectCategoryRow(0);
  EXPECT_EQ(dd->rowCount(), 3);
  EXPECT_GE(events("SearchEvent", 2).size(), 2u);

  // File Select All: the shown rows of the listed category.
  page->searchField()->setText("tmp");
  page->selectAllDetailBtn()->click();
  EXPECT_EQ(files[2]->checked, 1);
  EXPECT_EQ(files[0]->checked, 0) << "hidden by the search";
  // Category Select All: every category, and the listed one stays listed.
  page->selectCategoryBtn()->click();
  for (const auto& category : cates(mi::kJunkFile)) EXPECT_EQ(category.state, 1);
  EXPECT_EQ(page->shownCategory(), 0);
  EXPECT_EQ(page->selectCategoryBtn()->text(), "Deselect All");
}

// LargeAndOld File: a file in a size and an age category keeps one mark in
// both, mirrored before the bar counts it, and counts once.
TEST_F(DetailTop, SameFileKeepsOneMarkAndCountsOnce) {
  CatalogueBuilder()
      .module(mi::kLargeAndOldFile)
      .category("Over 100 MB", {{.name = "big.iso", .size = 500}, {.name = "new.iso", .size = 300}})
      .category("Over a Year Old", {{.name = "old.txt", .size = 7}, {.name = "big.iso", .size = 500}})
      .install();
  auto& result = cates(mi::kLargeAndOldFile);
  result[1].files[1]->url = result[0].files[0]->url;
  openDetail(mi::kLargeAndOldFile);
  auto* page = topDetail(mi::kLargeAndOldFile);
  EXPECT_EQ(bottomDetail(mi::kLargeAndOldFile)->totalSize()->text().toStdString(),
            pages::byteCountText(807) + " in Total") << "the file counts once in the total";

  page->detailUpdateStatus(page->detailDD()->index(0, 0));
  EXPECT_EQ(result[1].files[1]->checked, 1) << "the twin is checked";
  EXPECT_EQ(result[1].state, -1);
  EXPECT_EQ(page->categoryDD()->rowAt(1)->state, -1) << "the other category's row shows it";
  EXPECT_EQ(selectedLine(mi::kLargeAndOldFile), line(500, 1)) << "the bar counted after the mirror, once";

  page->detailUpdateStatus(page->detailDD()->index(0, 0));
  EXPECT_EQ(result[1].files[1]->checked, 0) << "unchecking mirrors too";

  page->categoryUpdateStatus(0);
  EXPECT_EQ(result[0].files[0]->checked, 1);
  EXPECT_EQ(result[1].files[1]->checked, 0) << "a category box does not mirror";

  page->categoryUpdateStatus(0);
  page->selectAllDetailBtn()->click();
  EXPECT_EQ(result[1].files[1]->checked, 1) << "file Select All mirrors the listed files";
  EXPECT_EQ(result[1].files[0]->checked, 0);
  EXPECT_EQ(selectedLine(mi::kLargeAndOldFile), line(800, 2));
  EXPECT_EQ(page->sameFileIndex().builds(), 1);
}

// Uninstall: the search and the sort act on the application list, a click
// lands on the application its row shows, the highlighted row is always the
// listed application, and a row past the end is clamped.
TEST_F(DetailTop, ApplicationListFollowsSearchSortAndClamp) {
  CatalogueBuilder()
      .module(mi::kUninstall)
      .category("Zed", {{.name = "Zed.app", .size = 100}})
      .category("Alpha", {{.name = "Alpha.app", .size = 300}, {.name = "alpha.prefs", .size = 3}})
      .category("Mid", {{.name = "Mid.app", .size = 200}})
      .install();
  openDetail(mi::kUninstall);
  auto* page = topDetail(mi::kUninstall);
  pages::CategoryDD* apps = page->categoryDD();
  auto listed = [&] {
    const pages::CategoryRow* row = apps->rowAt(static_cast<int>(page->categoryRow()));
    return row ? row->title : std::string("none");
  };
  auto files = [&] { return page->detailDD()->files().empty() ? std::string("none") : page->detailDD()->files()[0]->name; };

  page->sortAction(6);  // Name, Descending
  page->sortAction(1);  // Size, Descending
  EXPECT_EQ(apps->rowAt(0)->title, "Alpha");
  EXPECT_EQ(listed(), "Zed") << "the listed application stays highlighted";
  EXPECT_EQ(files(), "Zed.app");

  page->categoryUpdateStatus(0);
  EXPECT_EQ(cates(mi::kUninstall)[1].state, 1);
  EXPECT_EQ(cates(mi::kUninstall)[0].state, 0);
  EXPECT_EQ(cates(mi::kUninstall)[2].state, 0);
  EXPECT_EQ(listed(), "Alpha");
  EXPECT_EQ(files(), "Alpha.app");
  EXPECT_EQ(events("CategoryButtonEvent", 1).back().second, "Alpha Category Button");

  page->detailUpdateStatus(page->detailDD()->index(1, 0));
  EXPECT_EQ(cates(mi::kUninstall)[1].files[1]->checked, 0) << "the file of the listed application";
  EXPECT_EQ(cates(mi::kUninstall)[1].state, -1);

  page->searchField()->setText("zed");
  EXPECT_EQ(apps->rowCount(), 1);
  EXPECT_EQ(listed(), "Zed") << "Alpha is hidden: the row shown is listed";
  EXPECT_EQ(files(), "Zed.app");
  page->searchField()->setText("nothing");
  EXPECT_EQ(page->shownCategory(), -1);
  EXPECT_EQ(page->detailDD()->rowCount(), 0);
  page->searchField()->clear();
  page->selectCategoryRow(2);
  EXPECT_EQ(listed(), "Mid");

  // A clean dropped the last applications: the row is clamped.
  cates(mi::kUninstall).resize(1);
  page->reloadData();
  EXPECT_EQ(listed(), "Zed");
  EXPECT_EQ(page->categoryRow(), 0);
  cates(mi::kUninstall).clear();
  page->reloadData();
  EXPECT_EQ(page->shownCategory(), -1);
  EXPECT_EQ(page->detailDD()->rowCount(), 0);
}

}  // namespace
