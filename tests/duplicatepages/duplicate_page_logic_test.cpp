// The result pages' decisions without widgets: kind words, slice values,
// group titles, the group sort menus and the sheet's size text.
#include <gtest/gtest.h>

#include "duplicates/duplicate_service.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"

namespace {

using namespace pages::duplicate;
using pages::SortDirection;
using pages::SortKey;
using pages::SortRequest;
using duplicates::DuplicateKind;

model::Category group(std::string type, int copies = 2) {
  model::Category category;
  category.type = std::move(type);
  for (int i = 0; i < copies; ++i)
    category.files.push_back(model::FolderInfo::make(
        {.findex = i, .url = platform::Url::fileURLWithPath("/f/" + std::to_string(i))}));
  return category;
}

TEST(DuplicatePageLogic, KindWordsCompareExactly) {
  const std::vector<std::pair<std::string, DuplicateKind>> rows = {
      {"Video", DuplicateKind::video},   {"Music", DuplicateKind::music},      {"Image", DuplicateKind::image},
      {"Ducoument", DuplicateKind::documents}, {"Document", DuplicateKind::other}, {"image", DuplicateKind::other},
      {"Other", DuplicateKind::other},   {"", DuplicateKind::other},           {"All", DuplicateKind::other}};
  for (const auto& [word, kind] : rows) EXPECT_EQ(kindOfWord(word), kind) << word;
  // The buttons' words and options: Other slides right like All.
  const auto& b = kindButtons();
  EXPECT_EQ(b[4].kindWord, "Ducoument");
  EXPECT_EQ(b[5].option, shell::TransitionOption::slideRight);
  EXPECT_EQ(b[1].option, shell::TransitionOption::slideLeft);
  EXPECT_EQ(b[0].pageName, kAllPage);
}

TEST(DuplicatePageLogic, SlicesCountGroupsPerKindAndSkipThePlaceholder) {
  const std::vector<model::Category> groups = {group("public.mpeg-4"), group("public.mpeg-4"), group("com.apple.quicktime-movie"),
                                               group("public.mp3"), group("public.plain-text"),
                                               duplicates::DuplicateFolderInfo::emptyCategory()};
  const auto slices = kindSlices(&groups);
  EXPECT_EQ(slices[0].value, 3);
  EXPECT_EQ(slices[1].value, 1);
  EXPECT_EQ(slices[2].value, 0);
  EXPECT_EQ(slices[4].value, 1);  // a type matching no kind counts as other
  const auto shown = shownSlices(slices);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].label, "video");
  EXPECT_EQ(shown[1].label, "music");
  EXPECT_EQ(shown[2].label, "other");
  EXPECT_TRUE(shownSlices(kindSlices(nullptr)).empty());
  // filterFile's answer: the placeholder alone is 0, one real group 1.
  EXPECT_EQ(sliceValue({duplicates::DuplicateFolderInfo::emptyCategory()}), 0);
  EXPECT_EQ(sliceValue({group("public.jpeg")}), 1);
  EXPECT_EQ(sliceValue({group("public.jpeg"), group("public.png")}), 2);
}

TEST(DuplicatePageLogic, PlaceholderIsKnownByItsCopyNamingNoFile) {
  EXPECT_TRUE(isPlaceholderGroup(duplicates::DuplicateFolderInfo::emptyCategory()));
  EXPECT_TRUE(isPlaceholderGroup(group("x", 0)));
  // A real group named like the placeholder is still a real group.
  model::Category named = group("x");
  named.title = "No File";
  named.files[0]->name = "Not the same file";
  EXPECT_FALSE(isPlaceholderGroup(named));
}

TEST(DuplicatePageLogic, GroupTitlesCutAt22UnitsOnACodePoint) {
  const std::string exactly22(22, 'a');
  EXPECT_EQ(groupTitle(exactly22).shown, exactly22);
  EXPECT_EQ(groupTitle(exactly22 + "b").shown, exactly22 + "...");
  // 21 units, then a character of two units: it would end at 23, so it goes.
  const std::string pair = "\xF0\x9F\x98\x80";
  EXPECT_EQ(groupTitle(std::string(21, 'a') + pair).shown, std::string(21, 'a') + "...");
  EXPECT_EQ(groupTitle(std::string(20, 'a') + pair).shown, std::string(20, 'a') + pair);
}

TEST(DuplicatePageLogic, SortMenusAnswerFromTags) {
  struct Row {
    const char* name;
    GroupSortTags tags;
    std::vector<int> choices;
    SortKey key;
    SortDirection direction;
  };
  const std::vector<Row> rows = {
      {"Duplicate: descending keeps Name", kDuplicateSortTags, {6}, SortKey::name, SortDirection::descending},
      {"Duplicate: size then descending", kDuplicateSortTags, {1, 6}, SortKey::size, SortDirection::descending},
      {"Similar: descending is tag 4", kSimilarSortTags, {4}, SortKey::name, SortDirection::descending},
      {"Similar: size, descending, name", kSimilarSortTags, {1, 4, 0}, SortKey::name, SortDirection::descending},
  };
  for (const Row& row : rows) {
    auto items = initialSortItems(row.tags);
    std::optional<SortRequest> request;
    for (int tag : row.choices) request = chooseGroupSortItem(items, tag, row.tags);
    ASSERT_TRUE(request) << row.name;
    EXPECT_EQ(request->key, row.key) << row.name;
    EXPECT_EQ(request->direction, row.direction) << row.name;
    int marks = 0;
    for (const auto& item : items) marks += item.on;
    EXPECT_EQ(marks, 2) << row.name;
  }
}

TEST(DuplicatePageLogic, SortAndSearchGroups) {
  std::vector<model::Category> groups(3);
  groups[0].title = "beta";
  groups[0].size = 5;
  groups[1].title = "Alpha";
  groups[1].size = 9;
  groups[2].title = "alpha 2";
  groups[2].size = 1;
  std::vector<size_t> rows = {0, 1, 2};
  sortGroupRows(rows, groups, {SortKey::name, SortDirection::ascending});
  EXPECT_EQ(rows, (std::vector<size_t>{1, 2, 0}));  // plain byte order: "A" before "a"
  sortGroupRows(rows, groups, {SortKey::size, SortDirection::descending});
  EXPECT_EQ(rows, (std::vector<size_t>{1, 0, 2}));
  EXPECT_EQ(searchGroupRows(groups, "ALPHA"), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(searchGroupRows(groups, ""), (std::vector<size_t>{0, 1, 2}));
}

TEST(DuplicatePageLogic, MinimumSizeText) {
  const int64_t bound = std::numeric_limits<int64_t>::max() / 1024;
  const std::vector<std::pair<std::string, std::optional<int64_t>>> rows = {
      {"100", 100},  {" 100", 100}, {"100\n", 100}, {"+7", 7},       {"-10", -10},
      {"0", 0},      {"abc", std::nullopt},       {"1.5", std::nullopt}, {"", std::nullopt},
      {"  ", std::nullopt},         {"-", std::nullopt},    {"1 2", std::nullopt},
      {std::to_string(bound), bound}, {std::to_string(bound + 1), std::nullopt},
      {"99999999999999999999999", std::nullopt}};
  for (const auto& [text, expected] : rows) EXPECT_EQ(parseMinimumSize(text), expected) << "'" << text << "'";
}

}  // namespace
