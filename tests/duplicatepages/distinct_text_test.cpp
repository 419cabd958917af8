// How the copies' places and the groups' titles are cut to their lines so
// that rows stay told apart; widths here count characters.
#include <gtest/gtest.h>

#include "pages/modules/duplicate/distinct_text.h"

namespace {

using namespace pages::duplicate;

// One unit per character; a byte that is no UTF-8 is a character too.
int characters(std::string_view text) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

TEST(DistinctText, CutsBeforeWhatMustStay) {
  struct Row {
    const char* name;
    std::string text;
    size_t keepFrom;
    int width;
    std::string shown;
  };
  const std::vector<Row> rows = {
      {"fits whole", "/tmp/g1", 4, 7, "/tmp/g1"},
      {"the shared start gives way, its ends kept", "/home/user/Documents/a", 20, 12, "/home…ents/a"},
      {"only the ellipsis left of the shared start", "/home/user/Documents/a", 20, 3, "…/a"},
      {"the kept end too long: it is cut in its middle", "/a/verylongfolder", 2, 8, "…/ve…der"},
      {"not even that: the middle of it all", "/a/verylongfolder", 2, 1, "…"},
      {"nothing to keep: the middle of it all", "IMG_20240501_123310.jpg", 0, 9, "IMG_….jpg"},
      {"a start past the end keeps nothing", "abcdefghij", 99, 5, "ab…ij"},
      {"not even the ellipsis", "abc", 0, 0, ""},
      // A start inside a character falls back to the character's start.
      {"never inside a character", "写真/旅行/京都", 8, 6, "…旅行/京都"},
      {"characters counted, not bytes", "日本語のフォルダ", 0, 5, "日本…ルダ"},
  };
  for (const Row& row : rows) {
    const std::string shown = fitKeeping(row.text, row.keepFrom, row.width, characters);
    EXPECT_EQ(shown, row.shown) << row.name;
    EXPECT_LE(characters(shown), row.width) << row.name;
  }
}

TEST(DistinctText, WhereFoldersStartToDiffer) {
  EXPECT_EQ(folderOf("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(folderOf("/c.txt"), "/");
  EXPECT_EQ(folderOf("c.txt"), "");
  const std::vector<std::pair<std::vector<std::string_view>, std::vector<size_t>>> rows = {
      {{"/a/x", "/a/y"}, {2, 2}},
      {{"/a/x", "/a/xy"}, {2, 2}},  // whole components only
      {{"/a/x", "/a/x/deeper"}, {4, 4}},
      // Each against the nearest other: the two under /a/x differ after it.
      {{"/a/x/1", "/a/x/2", "/a/y/1"}, {4, 4, 2}},
      {{"/home/u/Documents", "/home/u/Documents"}, {17, 17}},
      {{"/only/one"}, {9}},
      {{"/", "/r"}, {0, 0}},
      {{}, {}},
  };
  for (const auto& [folders, starts] : rows) EXPECT_EQ(distinctFolderStarts(folders), starts) << folders.size();
}

TEST(DistinctText, GroupLabelsTellEveryGroupApart) {
  struct Row {
    const char* name;
    std::vector<std::string_view> titles;
    std::vector<std::string_view> folders;
    std::vector<size_t> keepFrom;
    std::vector<std::string> places;
    std::vector<size_t> placeKeepFrom;
  };
  const std::vector<Row> rows = {
      {"numbered pictures keep their ends, and need no folder",
       {"IMG_1001.jpg", "IMG_1002.jpg", "beach.jpg"},
       {"/p", "/p", "/p"},
       {7, 7, 0},
       {"", "", ""},
       {0, 0, 0}},
      {"a shared title gets its folder, kept from where it differs",
       {"notes.txt", "notes.txt", "other.txt"},
       {"/h/a", "/h/b", "/h/a"},
       {9, 9, 0},
       {"/h/a", "/h/b", ""},
       {2, 2, 0}},
      {"nearest folders decide",
       {"x", "x", "x"},
       {"/r/a/p", "/r/a/q", "/r/b/p"},
       {1, 1, 1},
       {"/r/a/p", "/r/a/q", "/r/b/p"},
       {4, 4, 2}},
      {"a folder inside the other, and the root",
       {"n", "n", "m", "m"},
       {"/x/a", "/x/a/b", "/", "/r"},
       {1, 1, 1, 1},
       {"/x/a", "/x/a/b", "/", "/r"},
       {4, 4, 0, 0}},
  };
  for (const Row& row : rows) {
    const auto labels = groupLabels(row.titles, row.folders);
    ASSERT_EQ(labels.size(), row.titles.size()) << row.name;
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i].text, row.titles[i]) << row.name << " " << i;
      EXPECT_EQ(labels[i].keepFrom, row.keepFrom[i]) << row.name << " " << i;
      EXPECT_EQ(labels[i].place, row.places[i]) << row.name << " " << i;
      EXPECT_EQ(labels[i].placeKeepFrom, row.placeKeepFrom[i]) << row.name << " " << i;
    }
  }
}

// Cut to any width that holds the ellipsis and what the label keeps, no two
// rows read alike, and a title its line holds stays whole.
TEST(DistinctText, CutLabelsStayApart) {
  const std::vector<std::string_view> titles = {"Screenshot from 2024-05-01 12-33-10.png",
                                                "Screenshot from 2024-05-01 12-33-45.png",
                                                "Screenshot from 2024-05-01 12-40-10.png", "notes.txt", "notes.txt"};
  const std::vector<std::string_view> folders = {"/h/Pictures", "/h/Pictures", "/h/Pictures", "/h/a/old", "/h/b/old"};
  const auto labels = groupLabels(titles, folders);
  for (int width = 8; width <= 40; ++width) {
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& label : labels) {
      const GroupLines lines = fitGroupLabel(label, width, characters, width, characters);
      EXPECT_LE(characters(lines.title), width);
      EXPECT_LE(characters(lines.place), width);
      if (characters(label.text) <= width) {
        EXPECT_EQ(lines.title, label.text);
      }
      shown.emplace_back(lines.title, lines.place);
    }
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_NE(shown[i], shown[j]) << "width " << width;
  }
}

}  // namespace
