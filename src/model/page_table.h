#pragma once
// The page table of the right-hand split: every page name ("<Module>
// Overview", "<Module> Detail", "cleanDoneView") with the child index it has
// in both the top and the bottom half, and the module names those page names
// are built from. The module at sidebar position p (System Status, Junk File,
// ..., Privacy) has its Overview page at child 2p and its Detail page at
// 2p+1; "cleanDoneView" is child 20.
//
// Fixed tables, built on first use and never changed: any thread may read
// them. The shell's RightSplitController forwards its statics here so that
// engines (the scan of all modules) can name pages without the shell.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace model {

class PageTable {
 public:
  PageTable() = delete;

  using Dict = std::map<std::string, int64_t, std::less<>>;

  static constexpr int64_t kPageCount = 21;
  static constexpr std::string_view kCleanDoneView = "cleanDoneView";

  // `tabChildrenDict`: page name to child index, all 21 names.
  static const Dict& tabChildrenDict();
  // Nothing for a name outside the table.
  static std::optional<int64_t> childIndex(std::string_view pageName);
  // Nothing outside 0...20.
  static std::optional<std::string> pageName(int64_t childIndex);

  static std::string overviewPageName(std::string_view module) { return std::string(module) + " Overview"; }
  static std::string detailPageName(std::string_view module) { return std::string(module) + " Detail"; }

  // The module index of a module name, compared exactly; 0 for any other
  // name (the empty one included).
  static int64_t viewNameConvertViewNumber(std::string_view name);
  // The module name of a module index; "None" for any other index (among
  // them the header rows 1 and 5).
  static std::string viewNumberConvertViewName(int64_t number);

  // (0, name less every " Overview") when the name contains "Overview",
  // else (1, name less every " Detail"): "Junk File Detail" -> (1, "Junk
  // File"), "cleanDoneView" -> (1, "cleanDoneView").
  static std::pair<int64_t, std::string> stringDeleteOverviewOrDetail(std::string_view toName);
};

}  // namespace model
