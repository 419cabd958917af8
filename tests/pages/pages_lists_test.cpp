// Search and sort of the file outline and the category table, and the sort
// pop-up's check marks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/framework/category_dd.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/right_top_view_controller.h"
#include "pages/framework/row_order.h"
#include "pages/framework/sort_popup.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

std::vector<std::string> namesShown(const pages::DetailDD& dd) {
  std::vector<std::string> names;
  for (int row = 0; row < dd.rowCount(); ++row) names.push_back(dd.nodeAt(dd.index(row, 0))->name);
  return names;
}

std::vector<std::string> titlesShown(const pages::CategoryDD& dd) {
  std::vector<std::string> titles;
  for (int row = 0; row < dd.rowCount(); ++row) titles.push_back(dd.rowAt(row)->title);
  return titles;
}

using Names = std::vector<std::string>;

class PagesLists : public PagesTest {};

TEST_F(PagesLists, OutlineSearchesTopLevelNamesInAnyCase) {
  auto folder = node("Photos", 5, 0, {node("Summer", 2), node("photo-1", 3)});
  pages::DetailDD dd({node("readme.TXT", 1), folder, node("été.log", 2), node("archive", 9)});
  EXPECT_EQ(dd.rowCount(), 0) << "no rows before the first reload";
  dd.reloadData(dd.files());
  EXPECT_EQ(namesShown(dd), (Names{"readme.TXT", "Photos", "été.log", "archive"}));
  dd.searchFiles("TXT");
  EXPECT_EQ(namesShown(dd), (Names{"readme.TXT"}));
  dd.searchFiles("summer");  // only a child matches: its folder is not kept
  EXPECT_EQ(namesShown(dd), Names{});
  dd.searchFiles("ÉTÉ");
  EXPECT_EQ(namesShown(dd), (Names{"été.log"}));
  dd.searchFiles("PHOTOS");  // a kept folder keeps all its children
  ASSERT_EQ(namesShown(dd), (Names{"Photos"}));
  EXPECT_EQ(dd.rowCount(dd.index(0, 0)), 2);
  dd.searchFiles("");
  EXPECT_EQ(dd.rowCount(), 4);
  // A reload with new files keeps the search.
  dd.searchFiles("a");
  dd.reloadData({node("alpha"), node("beta"), node("gamma"), node("xyz")});
  EXPECT_EQ(namesShown(dd), (Names{"alpha", "beta", "gamma"}));
}

TEST_F(PagesLists, OutlineSortsStablyByNameBytesSizeAndDate) {
  using namespace std::chrono;
  auto at = [](int day) { return platform::Date(sys_days{year{2024} / 1 / day}); };
  auto a = node("apple", 300);
  auto z = node("Zebra", 100);
  auto b = node("banana", 300);
  auto c = node("cherry", 200);
  a->date = at(3), z->date = at(1), b->date = at(2), c->date = at(4);
  pages::DetailDD dd({a, z, b, c});
  dd.reloadData(dd.files());
  dd.sort("ascending", "size");
  EXPECT_EQ(namesShown(dd), (Names{"Zebra", "cherry", "apple", "banana"}));
  dd.sort("descending", "size");
  EXPECT_EQ(namesShown(dd), (Names{"apple", "banana", "cherry", "Zebra"})) << "equal sizes keep their order";
  dd.sort("sideways", "size");
  EXPECT_EQ(namesShown(dd), (Names{"apple", "banana", "cherry", "Zebra"})) << "any other direction is descending";
  dd.sort("ascending", "name");
  EXPECT_EQ(namesShown(dd), (Names{"Zebra", "apple", "banana", "cherry"}));
  dd.sort("ascending", "colour");
  EXPECT_EQ(namesShown(dd), (Names{"Zebra", "apple", "banana", "cherry"})) << "an unknown key changes nothing";
  dd.sort("ascending", "date");
  EXPECT_EQ(namesShown(dd), (Names{"Zebra", "banana", "apple", "cherry"}));
  dd.searchFiles("");
  EXPECT_EQ(namesShown(dd), (Names{"apple", "Zebra", "banana", "cherry"})) << "a search gives up the sort";
}

TEST_F(PagesLists, OutlineParentsFollowTheSortedRows) {
  auto folder = node("folder", 1, 0, {node("inner", 1, 0, {node("deep")})});
  pages::DetailDD dd({node("b", 9), folder});
  dd.reloadData(dd.files());
  dd.sort("ascending", "size");
  const QModelIndex top = dd.index(0, 0);
  ASSERT_EQ(dd.nodeAt(top), folder.get());
  const QModelIndex inner = dd.index(0, 0, top);
  const QModelIndex deep = dd.index(0, 0, inner);
  EXPECT_EQ(dd.parent(inner), top);
  EXPECT_EQ(dd.parent(deep), inner);
  EXPECT_EQ(dd.levelOf(deep), 2);
  EXPECT_TRUE(dd.hasChildren(top));
  EXPECT_EQ(dd.data(top, Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(PagesLists, CategoryTableSearchesStoredTitlesAndSorts) {
  std::vector<model::Category> five = {category("User Cache", {}, 300), category("System Log", {}, 100),
                                       category("Trash", {}, 200), category("user logs", {}, 50),
                                       category("Zed", {}, 10)};
  pages::CategoryDD dd(five);
  EXPECT_EQ(dd.rowCount(), 0);
  dd.reloadData(five);
  EXPECT_EQ(dd.rowCount(), 5);
  dd.searchFiles("USER");
  EXPECT_EQ(titlesShown(dd), (Names{"User Cache", "user logs"}));
  dd.reloadData({category("New User", {}), category("Other", {})});
  EXPECT_EQ(titlesShown(dd), (Names{"New User"})) << "the search survives a reload";
  dd.searchFiles("");
  dd.reloadData({category("a", {}, 300), category("b", {}, 100), category("c", {}, 200)});
  dd.sort("ascending", "size");
  EXPECT_EQ(titlesShown(dd), (Names{"b", "c", "a"}));
  EXPECT_EQ(dd.rowAt(0)->catalogueIndex, 1) << "rows keep their catalogue index";
  EXPECT_EQ(dd.rowOfCategory(0), 2);
  dd.sort("other", "size");
  EXPECT_EQ(titlesShown(dd), (Names{"a", "c", "b"}));
  dd.sort("ascending", "date");
  EXPECT_EQ(titlesShown(dd), (Names{"a", "c", "b"}));
  dd.reloadData({category("apple", {}), category("Zoo", {})});
  dd.sort("ascending", "name");
  EXPECT_EQ(titlesShown(dd), (Names{"Zoo", "apple"}));
  dd.reloadData({category("apple", {}), category("Zoo", {})});
  EXPECT_EQ(titlesShown(dd), (Names{"apple", "Zoo"}));
}

TEST(PagesSortMenu, ChoosingAnItemMovesItsGroupsMarkAndNamesTheSort) {
  std::vector<pages::SortMenuItem> items = {{0, false}, {1, true}, {2, false}, {5, true}, {6, false}};
  auto request = pages::chooseSortItem(items, 6);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->key, pages::SortKey::size);
  EXPECT_EQ(request->direction, pages::SortDirection::descending);
  EXPECT_TRUE(items[1].on && items[4].on && !items[3].on);
  request = pages::chooseSortItem(items, 0);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->key, pages::SortKey::name);
  EXPECT_EQ(request->direction, pages::SortDirection::descending);
  EXPECT_TRUE(items[0].on && !items[1].on && items[4].on);
  // No mark in the other group: only the marks change.
  std::vector<pages::SortMenuItem> fresh = {{0, false}, {1, false}, {5, false}, {6, false}};
  EXPECT_FALSE(pages::chooseSortItem(fresh, 1));
  EXPECT_TRUE(fresh[1].on);
}

TEST_F(PagesLists, PopUpSortsByTagsInATranslatedInterface) {
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  pages::RightTopViewController page;
  pages::SortPopup popup;
  ASSERT_EQ(popup.actionWithTag(1)->text(), QString("Größe"));
  pages::DetailDD dd({node("b", 1), node("a", 3), node("c", 2)});
  dd.reloadData(dd.files());
  QObject::connect(&popup, &pages::SortPopup::itemChosen, [&](int tag) { page.sort(&popup, tag, nullptr, &dd); });
  popup.actionWithTag(1)->trigger();
  EXPECT_EQ(namesShown(dd), (Names{"b", "a", "c"})) << "no direction marked yet";
  popup.actionWithTag(6)->trigger();
  EXPECT_EQ(namesShown(dd), (Names{"a", "c", "b"}));
  popup.actionWithTag(0)->trigger();
  EXPECT_EQ(namesShown(dd), (Names{"c", "b", "a"}));
  EXPECT_TRUE(popup.actionWithTag(0)->isChecked());
  EXPECT_FALSE(popup.actionWithTag(1)->isChecked());
  EXPECT_TRUE(popup.actionWithTag(6)->isChecked());
}

}  // namespace
}  // namespace pagestest
