#include "model/outline_rows.h"

#include <gtest/gtest.h>

namespace {

using model::Category;
using model::FolderInfo;
using model::FolderInfoPtr;
using model::OutlineRows;

FolderInfoPtr node(const std::string& name, int64_t findex, std::vector<FolderInfoPtr> children = {}) {
  return FolderInfo::make({.findex = findex, .name = name, .children = std::move(children)});
}

// a (x, y (deep)), b
std::vector<Category> tree() {
  Category category;
  category.files = {node("a", 0, {node("x", 0), node("y", 1, {node("deep", 0)})}), node("b", 1)};
  return {Category{}, category};
}

TEST(OutlineRows, RowsAreTheFilesThenEachNodesChildrenTogether) {
  const auto categories = tree();
  OutlineRows rows;
  rows.reset(categories[1].files);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.topCount(), 2u);
  EXPECT_EQ(rows.node(1).name, "b");
  EXPECT_EQ(rows.childCount(0), 2u);
  EXPECT_EQ(rows.childCount(1), 0u);
  const size_t y = rows.childOf(0, 1);
  EXPECT_EQ(rows.node(y).name, "y");
  EXPECT_EQ(rows.parentOf(y), 0u);
  EXPECT_EQ(rows.positionOf(y), 1u);
  EXPECT_EQ(rows.parentOf(0), OutlineRows::kNoRow);
  EXPECT_EQ(rows.positionOf(1), 1u);
  const size_t deep = rows.childOf(y, 0);
  EXPECT_EQ(rows.node(deep).name, "deep");
  EXPECT_EQ(rows.levelOf(deep), 2);
  EXPECT_EQ(rows.levelOf(1), 0);
}

// A row addresses the catalogue only while its node, and every node above
// it, is the entry at the place the node names.
TEST(OutlineRows, ARowIsCataloguedOnlyWhileItsNodesAreTheCataloguesAtTheirPlaces) {
  struct Case {
    const char* name;
    void (*change)(std::vector<Category>&);
    std::vector<std::string> catalogued;  // rows (by name) still catalogued in category 1
  };
  const std::vector<Case> cases{
      {"unchanged", [](std::vector<Category>&) {}, {"a", "b", "x", "y", "deep"}},
      {"new results", [](std::vector<Category>& c) { c[1].files = {node("a", 0), node("b", 1)}; }, {}},
      {"top entry taken out, the rest renumbered",
       [](std::vector<Category>& c) {
         c[1].files.erase(c[1].files.begin());
         c[1].files[0]->findex = 0;
       },
       {"b"}},
      {"child taken out, the rest renumbered",
       [](std::vector<Category>& c) {
         auto& children = c[1].files[0]->children;
         children.erase(children.begin());
         children[0]->findex = 0;
       },
       {"a", "b", "y", "deep"}},
      {"child replaced", [](std::vector<Category>& c) { c[1].files[0]->children[0] = node("x", 0); },
       {"a", "b", "y", "deep"}},
      {"findex past the end", [](std::vector<Category>& c) { c[1].files[1]->findex = 7; },
       {"a", "x", "y", "deep"}},
      {"category gone", [](std::vector<Category>& c) { c.pop_back(); }, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto categories = tree();
    OutlineRows rows;
    rows.reset(categories[1].files);
    test.change(categories);
    std::vector<std::string> catalogued;
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows.isCatalogued(r, categories, 1)) catalogued.push_back(rows.node(r).name);
    EXPECT_EQ(catalogued, test.catalogued);
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_FALSE(rows.isCatalogued(r, categories, 0)) << "other category";
  }
}

}  // namespace
