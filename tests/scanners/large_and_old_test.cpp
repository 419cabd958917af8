#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "scanner_harness.h"
#include "scanners/large_and_old_file_service.h"

namespace {

using scanners::LargeAndOldFileService;
using Kind = LargeAndOldFileService::Kind;
using scannertest::kDay;
using scannertest::makeFile;
using scannertest::numberedInOrder;
using Strings = std::vector<std::string>;

constexpr int64_t kMiB = 1024 * 1024;

std::vector<model::Category> fourCategories() {
  std::vector<model::Category> categories(4);
  const char* titles[] = {"Over 100 MB", "5 MB to 100 MB", "Over a Year Old", "1 Month to 1 Year Old"};
  for (size_t i = 0; i < 4; ++i) categories[i].title = titles[i];
  return categories;
}

class LargeAndOldScan : public scannertest::ScannerTest {
 protected:
  std::vector<model::Category> scan(std::optional<std::vector<model::Category>> categories = fourCategories()) {
    auto record = scanModule(LargeAndOldFileService::scan, LargeAndOldFileService::moduleIndex, std::move(categories));
    for (const auto& category : record.categories.value_or(std::vector<model::Category>{})) {
      EXPECT_TRUE(numberedInOrder(category.files)) << category.title;
      int64_t sum = 0;
      for (const auto& file : category.files) sum += file->size;
      EXPECT_EQ(category.size, sum) << category.title;
    }
    return record.categories.value_or(std::vector<model::Category>{});
  }

  // File name -> the categories it is listed in.
  static std::map<std::string, std::set<Kind>> placements(const std::vector<model::Category>& categories) {
    std::map<std::string, std::set<Kind>> out;
    for (size_t i = 0; i < categories.size(); ++i)
      for (const auto& file : categories[i].files) out[file->name].insert(static_cast<Kind>(i));
    return out;
  }
};

TEST_F(LargeAndOldScan, SizeAndAgeBoundaries) {
  const struct {
    const char* name;
    int64_t size;
    std::chrono::system_clock::duration age;
    std::set<Kind> kinds;
  } cases[] = {
      {"exactly-5MiB", 5'242'880, kDay, {}},
      {"just-over-5MiB", 5'242'881, kDay, {Kind::Over5M}},
      {"50MiB-yesterday", 50 * kMiB, kDay, {Kind::Over5M}},
      {"exactly-100MiB", 104'857'600, kDay, {Kind::Over5M}},
      {"just-over-100MiB", 104'857'601, kDay, {Kind::Over100M}},
      {"small-yesterday", kMiB, kDay, {}},
      {"small-29-days", kMiB, 29 * kDay, {}},
      {"small-31-days", kMiB, 31 * kDay, {Kind::LessThanMonth}},
      {"small-364-days", kMiB, 364 * kDay, {Kind::LessThanMonth}},
      {"small-366-days", kMiB, 366 * kDay, {Kind::LessThanYear}},
      {"200MiB-two-years", 200 * kMiB, 730 * kDay, {Kind::LessThanYear, Kind::Over100M}},
      {"deep/in/the/tree/old", 10, 400 * kDay, {Kind::LessThanYear}},
  };
  for (const auto& c : cases) makeFile(home(c.name), c.size, c.age);

  const auto categories = scan();
  const auto placed = placements(categories);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::filesystem::path(c.name).filename();
    auto it = placed.find(name);
    EXPECT_EQ(it == placed.end() ? std::set<Kind>{} : it->second, c.kinds);
  }

  // A file in a size and an age category is two nodes.
  const auto& year = categories[static_cast<size_t>(Kind::LessThanYear)].files;
  const auto& large = categories[static_cast<size_t>(Kind::Over100M)].files;
  auto named = [](const std::vector<model::FolderInfoPtr>& files) {
    return *std::find_if(files.begin(), files.end(), [](const auto& f) { return f->name == "200MiB-two-years"; });
  };
  EXPECT_NE(named(year), named(large));
  EXPECT_EQ(named(year)->url, named(large)->url);
  EXPECT_EQ(named(large)->size, 200 * kMiB);
}

TEST_F(LargeAndOldScan, PrunesLibraryHiddenAndZipContents) {
  makeFile(home("Library/Caches/huge"), 200 * kMiB);
  makeFile(home(".cache/huge"), 200 * kMiB);
  makeFile(home("small.zip"), 10 * 1024);
  makeFile(home("large.zip"), 6 * kMiB);
  makeFile(home("LARGE.ZIP"), 6 * kMiB);
  makeFile(home("unpacked.zip/inside"), 200 * kMiB, 800 * kDay);

  const auto placed = placements(scan());
  EXPECT_EQ(placed.count("huge"), 0u);
  EXPECT_EQ(placed.count("inside"), 0u);
  EXPECT_EQ(placed.count("small.zip"), 0u);
  EXPECT_EQ(placed.count("unpacked.zip"), 0u);  // a folder: listed by the walk, but of no size or age
  EXPECT_EQ(placed.at("large.zip"), std::set<Kind>{Kind::Over5M});
  EXPECT_EQ(placed.at("LARGE.ZIP"), std::set<Kind>{Kind::Over5M});
}

TEST_F(LargeAndOldScan, RescanReplacesAndMissingCategoriesAreSafe) {
  makeFile(home("a"), 6 * kMiB);
  makeFile(home("b"), 1, 40 * kDay);
  auto first = scan();
  auto second = scan();
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(first[i].size, second[i].size);
  EXPECT_EQ(second[static_cast<size_t>(Kind::Over5M)].size, 6 * kMiB);

  std::filesystem::remove(home("a"));
  auto third = scan();
  EXPECT_TRUE(third[static_cast<size_t>(Kind::Over5M)].files.empty());
  EXPECT_EQ(third[static_cast<size_t>(Kind::Over5M)].size, 0);

  // Two categories only: the sizes have nowhere to go.
  auto two = fourCategories();
  two.resize(2);
  EXPECT_TRUE(scan(two)[0].files.empty());
  EXPECT_TRUE(scan(std::nullopt).empty());
}

}  // namespace
