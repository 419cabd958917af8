// The detail pages' plain logic: the same-file index, the clamp of the
// highlighted row, and what tells the four modules apart.
#include <gtest/gtest.h>

#include "model/folder_info.h"
#include "model/module_index.h"
#include "pages/modules/detail/detail_config.h"
#include "pages/modules/detail/same_file_index.h"
#include "pages/modules/detail/shown_row.h"

namespace {

model::FolderInfoPtr record(int64_t findex, const std::string& path) {
  return model::FolderInfo::make(
      {.findex = findex, .name = path, .size = 1, .url = platform::Url::fileURLWithPath(path)});
}

model::Category category(std::vector<std::string> paths) {
  model::Category c;
  for (size_t i = 0; i < paths.size(); ++i) c.files.push_back(record(static_cast<int64_t>(i), paths[i]));
  return c;
}

using Twins = std::map<int64_t, std::vector<int64_t>>;

TEST(SameFileIndex, FindsTheOtherRecordsOfAFileOnlyOutsideItsCategory) {
  std::vector<model::Category> result{category({"/big", "/huge", "/a"}), category({"/b", "/huge", "/big"}),
                                      category({"/big"})};
  pages::SameFileIndex index;
  EXPECT_EQ(index.twins(result, "file:///big", 0), (Twins{{1, {2}}, {2, {0}}}));
  EXPECT_EQ(index.twins(result, "file:///huge", 1), (Twins{{0, {1}}}));
  EXPECT_EQ(index.twins(result, "file:///a", 0), Twins{}) << "a file listed once has no twin";
  EXPECT_EQ(index.twins(result, std::vector<std::string_view>{"file:///big", "file:///huge"}, 0),
            (Twins{{1, {2, 1}}, {2, {0}}}));
  EXPECT_EQ(index.builds(), 1) << "one build per result";
}

TEST(SameFileIndex, BuildsAgainForANewResultAndAfterAClean) {
  std::vector<model::Category> result{category({"/x", "/y"}), category({"/y"})};
  pages::SameFileIndex index;
  EXPECT_EQ(index.twins(result, "file:///y", 0), (Twins{{1, {0}}}));
  // A clean took /y out of the second category.
  result[1].files.clear();
  EXPECT_EQ(index.twins(result, "file:///y", 0), Twins{});
  // A new scan with as many records per category.
  result = {category({"/p", "/q"}), category({"/p"})};
  EXPECT_EQ(index.twins(result, "file:///p", 0), (Twins{{1, {0}}}));
  EXPECT_EQ(index.twins(result, "file:///y", 0), Twins{});
  EXPECT_EQ(index.builds(), 3);
}

TEST(SameFileIndex, AnswersWithTheRecordsOwnPosition) {
  // A record's findex, not its place in the list, addresses the catalogue.
  std::vector<model::Category> result{category({"/f"}), category({"/g", "/f"})};
  result[1].files[1]->findex = 7;
  pages::SameFileIndex index;
  EXPECT_EQ(index.twins(result, "file:///f", 0), (Twins{{1, {7}}}));
}

TEST(ShownRow, KeepsARowThatExistsElseTheLastElseNone) {
  struct Case {
    int64_t row, count;
    std::optional<int64_t> shown;
  };
  for (const Case& c : std::vector<Case>{{0, 3, 0}, {2, 3, 2}, {5, 3, 2}, {3, 3, 2}, {-1, 3, 0}, {0, 0, std::nullopt},
                                         {4, 0, std::nullopt}})
    EXPECT_EQ(pages::clampedRow(c.row, c.count), c.shown) << c.row << " of " << c.count;
}

TEST(DetailConfig, FourModulesAndWhatSetsThemApart) {
  namespace mi = model::module_index;
  for (int64_t module : {mi::kJunkFile, mi::kClutter, mi::kLargeAndOldFile, mi::kUninstall}) {
    const pages::DetailConfig* config = pages::detailConfig(module);
    ASSERT_NE(config, nullptr) << module;
    EXPECT_EQ(config->moduleIndex, module);
    EXPECT_NE(config->cleanEntry, nullptr);
  }
  EXPECT_EQ(pages::detailConfig(mi::kDuplicate), nullptr);
  EXPECT_EQ(pages::junkFileDetail().cleaningLook, pages::CleaningLook::cleanning);
  EXPECT_EQ(pages::clutterDetail().cleaningLook, pages::CleaningLook::cleaningTitle);
  EXPECT_TRUE(pages::clutterDetail().installErrorLater);
  EXPECT_TRUE(pages::largeAndOldFileDetail().sameFile);
  EXPECT_TRUE(pages::uninstallDetail().applicationList);
  EXPECT_EQ(pages::uninstallDetail().pruneBound, 0);
  EXPECT_FALSE(pages::junkFileDetail().pruneBound.has_value());
}

}  // namespace
