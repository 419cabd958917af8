// Check boxes, Select All and the same file across categories, through the
// top page base on real list views.
#include <QCheckBox>

#include <gtest/gtest.h>

#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/right_top_view_controller.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

class PagesSelection : public PagesTest {
 protected:
  pages::RightTopViewController page_;
  pages::DetailOutlineView outline_;
  pages::CategoryTableView table_;
};

TEST_F(PagesSelection, CategoryBoxReachesTheRowsCategoryAfterASort) {
  auto child = node("c", 1, 1);
  setJunk({category("big", {node("x", 1, 0), node("folder", 2, -1, {child, node("d", 1, 0)})}, 900),
           category("small", {node("y", 1, 0)}, 10)});
  junk()[0].state = -1;
  pages::CategoryDD dd(junk());
  dd.reloadData(junk());
  table_.setCategoryDD(&dd);
  dd.sort("ascending", "size");  // row 0 is now "small"
  page_.cateUpdateState(pages::clickedState(dd.rowAt(1)->state), kJunk, &table_, 1);
  EXPECT_EQ(junk()[0].state, 1) << "a mixed box turns on";
  EXPECT_EQ(junk()[0].files[1]->checked, 1);
  EXPECT_EQ(junk()[0].files[1]->children[1]->checked, 1);
  EXPECT_EQ(junk()[1].state, 0);
  EXPECT_EQ(dd.rowAt(1)->state, 1) << "the row shows the new state";
  EXPECT_EQ(table_.currentIndex().row(), 1);
}

TEST_F(PagesSelection, FileBoxesReachTheirNodesWhateverTheRowOrder) {
  auto folder = node("folder", 5, 0, {node("a", 1), node("b", 1, 0, {node("deep")})});
  setJunk({category("c", {node("z-file", 1), folder, node("m-file", 9)})});
  pages::DetailDD dd(junk()[0].files);
  dd.reloadData(junk()[0].files);
  outline_.setDetailDD(&dd);
  dd.sort("descending", "size");  // m-file, folder, z-file
  page_.detailUpdateState(1, kJunk, &outline_, dd.index(2, 0), 0);
  EXPECT_EQ(junk()[0].files[0]->checked, 1) << "row 2 shows z-file, catalogue position 0";
  EXPECT_EQ(junk()[0].files[2]->checked, 0);

  const QModelIndex folderRow = dd.index(1, 0);
  page_.detailUpdateState(1, kJunk, &outline_, dd.index(0, 0, folderRow), 0);
  EXPECT_EQ(folder->children[0]->checked, 1);
  EXPECT_EQ(folder->checked, -1) << "the parent follows its children";
  EXPECT_EQ(junk()[0].state, -1);

  const QModelIndex deepRow = dd.index(0, 0, dd.index(1, 0, folderRow));
  page_.detailUpdateState(1, kJunk, &outline_, deepRow, 0);
  EXPECT_EQ(folder->children[1]->children[0]->checked, 0) << "a level-2 row has no box";
  EXPECT_EQ(folder->children[0]->checked, 1);

  page_.detailUpdateState(1, kJunk, &outline_, folderRow, 0);
  EXPECT_EQ(folder->checked, 1);
  EXPECT_EQ(folder->children[1]->checked, 1);
}

TEST_F(PagesSelection, SelectAllChangesTheShownTopLevelFilesInOneStep) {
  std::vector<model::FolderInfoPtr> files;
  for (int i = 0; i < 10; ++i) files.push_back(node((i % 3 == 0 ? "keep-" : "other-") + std::to_string(i)));
  setJunk({category("c", files)});
  pages::DetailDD dd(junk()[0].files);
  dd.reloadData(junk()[0].files);
  outline_.setDetailDD(&dd);
  dd.searchFiles("keep");  // 0, 3, 6, 9
  QCheckBox box;
  box.setCheckState(Qt::Checked);
  page_.selectAllDetail(&box, kJunk, 0, &outline_);
  int checked = 0;
  for (const auto& f : junk()[0].files) checked += f->checked == 1;
  EXPECT_EQ(checked, 4);
  EXPECT_EQ(junk()[0].state, -1);
  EXPECT_EQ(box.text(), "Deselect All");
}

TEST_F(PagesSelection, SelectAllReachesFilesBelowAnExpandedFolder) {
  // With the folder open the outline's rows are folder, its 3 children, then
  // the two files; a row loop up to the file count stopped among the children.
  auto folder = node("folder", 3, 0, {node("a"), node("b"), node("c")});
  setJunk({category("c", {folder, node("after-1"), node("after-2")})});
  pages::DetailDD dd(junk()[0].files);
  dd.reloadData(junk()[0].files);
  outline_.setDetailDD(&dd);
  outline_.expand(dd.index(0, 0));
  QCheckBox box;
  box.setCheckState(Qt::Checked);
  page_.selectAllDetail(&box, kJunk, 0, &outline_);
  EXPECT_EQ(junk()[0].files[1]->checked, 1);
  EXPECT_EQ(junk()[0].files[2]->checked, 1);
  EXPECT_EQ(folder->children[2]->checked, 1);
  EXPECT_EQ(junk()[0].state, 1);
}

TEST_F(PagesSelection, SameFileChangesEveryCategoryBeforeTheReloadRunsOnce) {
  auto big = node("shared");
  auto old = node("shared");
  old->url = big->url;
  setJunk({category("size", {node("only-here"), big}), category("age", {old})});
  pages::DetailDD dd(junk()[0].files);
  dd.reloadData(junk()[0].files);
  outline_.setDetailDD(&dd);
  int reloads = 0;
  int64_t stateSeen = -9;
  auto reload = [&] { ++reloads, stateSeen = old->checked; };
  page_.detailSameFileUpdateState(1, kJunk, &outline_, dd.index(1, 0), 0, reload);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(stateSeen, 1) << "the other category changed before the reload";
  EXPECT_EQ(junk()[1].state, 1);

  QCheckBox box;
  box.setCheckState(Qt::Unchecked);
  page_.selectAllSameDetail(&box, kJunk, 0, &outline_, reload);
  EXPECT_EQ(reloads, 2);
  EXPECT_EQ(old->checked, 0);
  EXPECT_EQ(junk()[0].state, 0);
  EXPECT_EQ(box.text(), "Select All");
}

TEST_F(PagesSelection, SelectAllCategoriesGivesEveryCategoryTheBoxState) {
  setJunk({category("a", {node("1"), node("2", 1, 0, {node("k")})}), category("b", {node("3")}), category("empty", {})});
  pages::CategoryDD dd(junk());
  dd.reloadData(junk());
  table_.setCategoryDD(&dd);
  QCheckBox box;
  box.setCheckState(Qt::Checked);
  page_.selectAllCategory(&box, kJunk, 0, &table_);
  EXPECT_EQ(junk()[0].state, 1);
  EXPECT_EQ(junk()[0].files[1]->children[0]->checked, 1);
  EXPECT_EQ(junk()[1].state, 1);
  EXPECT_EQ(junk()[2].state, 0) << "a category with no files stays off";
  EXPECT_EQ(table_.currentIndex().row(), 2);
}

}  // namespace
}  // namespace pagestest
