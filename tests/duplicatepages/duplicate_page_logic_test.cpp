// The result pages' decisions without widgets: kind words, slice values,
// the kind shown with new results, group labels, the Select All boxes,
// listed groups against the catalogue, the notes of an empty result, the
// group sort menus and the sheet's size text.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// The page comes back on screen with results that may be new (a scan, a
// clean): the kind shown stays while it has groups; a kind left without any
// gives way to the first kind in the buttons' row that has some, else All.
TEST(DuplicatePageLogic, KindShownWithNewResults) {
  enum Button : size_t { all, videos, music, images, documents, other };
  auto counts = [](std::array<int64_t, 5> values) {
    std::array<KindSlice, 5> slices{};
    for (size_t i = 0; i < 5; ++i) slices[i].value = values[i];
    return slices;
  };
  struct Row {
    const char* name;
    size_t shown;
    std::array<int64_t, 5> groups;  // videos, music, images, documents, other
    size_t expected;
  };
  const std::vector<Row> rows = {
      {"new scan, the kind shown has groups", images, {0, 2, 1, 0, 0}, images},
      {"new scan, the kind shown has none", images, {0, 2, 0, 0, 3}, music},
      {"the row's order decides, not the counts", other, {1, 0, 0, 9, 0}, videos},
      {"the last kind of the row", documents, {0, 0, 0, 0, 1}, other},
      {"new scan found nothing", images, {0, 0, 0, 0, 0}, all},
      {"All stays with groups", all, {0, 0, 4, 0, 0}, all},
      {"All stays without groups", all, {0, 0, 0, 0, 0}, all},
      {"a clean emptied the kind shown", videos, {0, 0, 0, 1, 0}, documents},
      {"a clean left the kind shown some", videos, {1, 0, 0, 1, 0}, videos},
      {"no kind shown yet", 6, {0, 1, 0, 0, 0}, music},
  };
  for (const Row& row : rows) EXPECT_EQ(kindButtonToShow(row.shown, counts(row.groups)), row.expected) << row.name;
}

// A Select All box shows "Deselect All" only while every markable item it
// reaches is marked, so its first press always changes something.
TEST(DuplicatePageLogic, SelectAllShowsTheSelectionOfWhatItReaches) {
  auto withState = [](int64_t state) {
    model::Category category = group("public.jpeg");
    category.state = state;
    return category;
  };
  const model::Category placeholder = duplicates::DuplicateFolderInfo::emptyCategory();
  const std::function<int64_t(const model::Category&)> state = [](const model::Category& g) { return g.state; };
  const std::function<bool(const model::Category&)> skip = [](const model::Category& g) {
    return isPlaceholderGroup(g);
  };
  struct Row {
    const char* name;
    std::vector<model::Category> groups;
    std::vector<size_t> rows;  // the ones the list shows
    bool on;
  };
  const std::vector<Row> rows = {
      {"nothing selected", {withState(0), withState(0)}, {0, 1}, false},
      {"every group selected", {withState(1), withState(1)}, {0, 1}, true},
      {"one group of two", {withState(1), withState(0)}, {0, 1}, false},
      {"a mixed group", {withState(1), withState(-1)}, {0, 1}, false},
      // A kind switch: the other kind's groups are selected, not this one's.
      {"kind switch to a kind with nothing selected", {withState(1), withState(0), withState(0)}, {1, 2}, false},
      {"kind switch to a kind selected whole", {withState(0), withState(1)}, {1}, true},
      // After a clean the groups left are those whose copies stayed unmarked.
      {"after a clean", {withState(0)}, {0}, false},
      {"new scan: fresh groups", {withState(0), withState(0), withState(0)}, {0, 1, 2}, false},
      {"new scan found nothing: the placeholder alone", {placeholder}, {0}, false},
      {"no rows (a search that matches nothing)", {withState(1)}, {}, false},
      {"a row outside the groups is none", {withState(1)}, {0, 5}, true},
  };
  for (const Row& row : rows) EXPECT_EQ(allMarked(row.groups, row.rows, state, skip), row.on) << row.name;
  // Copies: the outline's rows, a copy without a node skipped.
  std::vector<model::FolderInfoPtr> copies = group("public.jpeg", 3).files;
  const std::function<int64_t(const model::FolderInfoPtr&)> checked = [](const model::FolderInfoPtr& c) {
    return c->checked;
  };
  const std::function<bool(const model::FolderInfoPtr&)> none = [](const model::FolderInfoPtr& c) {
    return c == nullptr;
  };
  copies[0]->checked = copies[2]->checked = 1;
  EXPECT_FALSE(allMarked(copies, {0, 1, 2}, checked, none));
  EXPECT_TRUE(allMarked(copies, {0, 2}, checked, none)) << "a search shows the marked two";
  copies[1] = nullptr;
  EXPECT_TRUE(allMarked(copies, {0, 1, 2}, checked, none));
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

// Group rows write labels that tell groups apart (distinct_text_test.cpp):
// a title two groups share gets the folder of its first copy, kept from
// where the folders differ.
TEST(DuplicatePageLogic, GroupLabelsComeFromTitlesAndFirstCopies) {
  std::vector<model::Category> groups = {group("public.jpeg"), group("public.jpeg"), group("public.jpeg", 0)};
  groups[0].title = groups[1].title = "notes.txt";
  groups[0].files[0]->url = platform::Url::fileURLWithPath("/home/u/old/notes.txt");
  groups[1].files[0]->url = platform::Url::fileURLWithPath("/home/u/new/notes.txt");
  groups[2].title = "No File";
  const auto labels = groupLabelsOf(groups);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "notes.txt");
  EXPECT_EQ(labels[0].place, "/home/u/old");
  EXPECT_EQ(labels[0].placeKeepFrom, 7u);
  EXPECT_EQ(labels[1].place, "/home/u/new");
  EXPECT_EQ(labels[2].text, "No File");
  EXPECT_EQ(labels[2].place, "");
}

// A listed group reaches the catalogue only while the entry at its finder
// holds the very copies the list shows; one stale group stops the whole
// Select All.
TEST(DuplicatePageLogic, ListedGroupsAreTheCataloguesOnlyWithTheSameCopies) {
  struct Row {
    const char* name;
    std::function<void(std::vector<model::Category>&)> change;
    std::optional<std::vector<int64_t>> finders;
  };
  const std::vector<Row> rows = {
      {"unchanged", [](auto&) {}, std::vector<int64_t>{0, 2}},
      {"replaced by a new scan", [](auto& c) { c[2] = group("public.jpeg"); c[2].finder = 2; }, std::nullopt},
      {"a copy taken out", [](auto& c) { c[0].files.pop_back(); }, std::nullopt},
      {"a copy added", [](auto& c) { c[2].files.push_back(model::FolderInfo::make({.findex = 2})); }, std::nullopt},
      {"the list shortened", [](auto& c) { c.pop_back(); }, std::nullopt},
      {"a group not listed changed", [](auto& c) { c[1] = group("public.png"); }, std::vector<int64_t>{0, 2}},
  };
  for (const Row& row : rows) {
    std::vector<model::Category> catalogue = {group("public.jpeg"), group("public.mp3"), group("public.jpeg", 3)};
    for (size_t i = 0; i < catalogue.size(); ++i) catalogue[i].finder = static_cast<int64_t>(i);
    const std::vector<model::Category> listed = {catalogue[0], catalogue[2]};  // the Images kind
    row.change(catalogue);
    EXPECT_EQ(catalogueFinders(listed, {0, 1}, &catalogue, {}), row.finders) << row.name;
  }
  // A search shows only the second; the skipped placeholder is no obstacle.
  std::vector<model::Category> catalogue = {group("public.jpeg"), group("public.jpeg")};
  catalogue[0].finder = 0;
  catalogue[1].finder = 1;
  EXPECT_EQ(catalogueFinders(catalogue, {1}, &catalogue, {}), (std::vector<int64_t>{1}));
  const std::vector<model::Category> withPlaceholder = {duplicates::DuplicateFolderInfo::emptyCategory(), catalogue[1]};
  EXPECT_EQ(catalogueFinders(withPlaceholder, {0, 1}, &catalogue, isPlaceholderGroup), (std::vector<int64_t>{1}));
  EXPECT_EQ(catalogueFinders(catalogue, {0}, nullptr, {}), std::nullopt);
}

TEST(DuplicatePageLogic, EmptyResultNotes) {
  const auto english = [](std::string_view text) { return std::string(text); };
  auto outcome = [](std::vector<std::string> unreadable, size_t count) {
    duplicates::ScanOutcome o;
    o.folder = "/home/u/Documents";
    for (auto& path : unreadable) o.addUnreadable(path);
    o.unreadableCount = count;
    return o;
  };
  struct Row {
    const char* name;
    duplicates::ScanOutcome outcome;
    std::string note;
  };
  const std::vector<Row> rows = {
      {"read, nothing found", outcome({}, 0), "Nothing to show: /home/u/Documents holds no duplicate files."},
      {"the folder unreadable", outcome({"/home/u/Documents"}, 1),
       "Nothing to show: /home/u/Documents could not be read."},
      {"one folder in it unreadable", outcome({"/home/u/Documents/locked"}, 1),
       "Nothing to show: /home/u/Documents holds no duplicate files. One folder in it could not be read: "
       "/home/u/Documents/locked."},
      {"many in it unreadable", outcome({"/home/u/Documents/a", "/home/u/Documents/b"}, 12),
       "Nothing to show: /home/u/Documents holds no duplicate files. 12 folders in it could not be read, such as "
       "/home/u/Documents/a."},
      {"no scan yet: the folder set", duplicates::ScanOutcome{}, "Nothing to show: /set holds no duplicate files."},
  };
  for (const Row& row : rows)
    EXPECT_EQ(emptyResultNote(row.outcome, "/set", kNoDuplicatesNote, english), row.note) << row.name;
  // A folder named like a marker stays as it is.
  EXPECT_EQ(emptyResultNote(outcome({"/x/%2", "/y"}, 2), "", kNoSimilarNote, english),
            "Nothing to show: /home/u/Documents holds no similar pictures. 2 folders in it could not be read, such as "
            "/x/%2.");
}

TEST(DuplicatePageLogic, WhatCountsAsAResultAndAsSomethingToClean) {
  std::vector<model::Category> groups = {duplicates::DuplicateFolderInfo::emptyCategory()};
  EXPECT_FALSE(hasGroups(nullptr));
  EXPECT_FALSE(hasGroups(&groups));
  groups[0].files[0]->checked = 1;
  EXPECT_FALSE(hasCheckedCopy(&groups)) << "the placeholder names no file";
  groups.push_back(group("public.jpeg"));
  EXPECT_TRUE(hasGroups(&groups));
  EXPECT_FALSE(hasCheckedCopy(&groups));
  groups[1].files[1]->checked = 1;
  EXPECT_TRUE(hasCheckedCopy(&groups));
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
