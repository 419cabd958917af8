#include "model/page_table.h"

#include <set>

#include <gtest/gtest.h>

namespace {

using model::PageTable;

TEST(PageTableTest, NamesEveryChildOfBothHalvesOnce) {
  const struct {
    const char* name;
    int64_t child;
  } kRows[] = {
      {"System Status Overview", 0}, {"System Status Detail", 1},      {"Junk File Overview", 2},
      {"Junk File Detail", 3},       {"Clutter Overview", 4},          {"Clutter Detail", 5},
      {"LargeAndOld File Overview", 6}, {"LargeAndOld File Detail", 7}, {"Duplicate Overview", 8},
      {"Duplicate Detail", 9},       {"Similar Overview", 10},         {"Similar Detail", 11},
      {"Uninstall Overview", 12},    {"Uninstall Detail", 13},         {"Shredder Overview", 14},
      {"Shredder Detail", 15},       {"Extensions Overview", 16},      {"Extensions Detail", 17},
      {"Privacy Overview", 18},      {"Privacy Detail", 19},           {"cleanDoneView", 20},
  };
  ASSERT_EQ(PageTable::tabChildrenDict().size(), std::size(kRows));
  std::set<int64_t> children;
  for (const auto& row : kRows) {
    EXPECT_EQ(PageTable::childIndex(row.name), row.child) << row.name;
    EXPECT_EQ(PageTable::pageName(row.child), row.name);
    children.insert(row.child);
  }
  EXPECT_EQ(children.size(), static_cast<size_t>(PageTable::kPageCount));
}

TEST(PageTableTest, UnknownNamesAndIndicesHaveNoEntry) {
  for (const char* name : {"", "None Overview", "junk file overview", "Junk File", "Junk File Overview "})
    EXPECT_EQ(PageTable::childIndex(name), std::nullopt) << '"' << name << '"';
  EXPECT_EQ(PageTable::pageName(-1), std::nullopt);
  EXPECT_EQ(PageTable::pageName(21), std::nullopt);
}

TEST(PageTableTest, ModuleNamesAndIndicesConvertBothWays) {
  const struct {
    int64_t index;
    const char* name;
  } kModules[] = {{0, "System Status"}, {2, "Junk File"}, {3, "Clutter"},    {4, "LargeAndOld File"},
                  {6, "Duplicate"},     {7, "Similar"},   {8, "Uninstall"},  {9, "Shredder"},
                  {10, "Extensions"},   {11, "Privacy"}};
  for (const auto& m : kModules) {
    EXPECT_EQ(PageTable::viewNumberConvertViewName(m.index), m.name);
    EXPECT_EQ(PageTable::viewNameConvertViewNumber(m.name), m.index);
  }
  for (int64_t other : {-1, 1, 5, 12, 100}) EXPECT_EQ(PageTable::viewNumberConvertViewName(other), "None");
  for (const char* other : {"", "None", "Cleanup", "privacy", "Privacy "})
    EXPECT_EQ(PageTable::viewNameConvertViewNumber(other), 0) << '"' << other << '"';
}

TEST(PageTableTest, SplitsAPageNameIntoStatusAndModule) {
  const struct {
    const char* page;
    int64_t status;
    const char* module;
  } kRows[] = {
      {"Junk File Overview", 0, "Junk File"},
      {"Junk File Detail", 1, "Junk File"},
      {"System Status Overview", 0, "System Status"},
      {"cleanDoneView", 1, "cleanDoneView"},
      {"Overview", 0, "Overview"},  // no blank before it: nothing to remove
      {"A Detail Detail", 1, "A"},
  };
  for (const auto& row : kRows) {
    auto [status, module] = PageTable::stringDeleteOverviewOrDetail(row.page);
    EXPECT_EQ(status, row.status) << row.page;
    EXPECT_EQ(module, row.module) << row.page;
  }
}

}  // namespace
