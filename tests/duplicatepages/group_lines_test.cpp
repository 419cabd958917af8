// Group rows in their real fonts: a title stays whole wherever its line
// holds it, and a title several groups share gets the folder of its first
// copy below it, cut before the part where it differs, so that rows read
// apart at the smallest window (900 x 600) and the first (1040 x 720).
#include <set>

#include <QMainWindow>

#include <gtest/gtest.h>

#include "dup_window.h"
#include "pages/modules/duplicate/distinct_text.h"
#include "pages/modules/duplicate/font_width.h"
#include "pages/modules/duplicate/group_cell_view.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/duplicate/group_table_view.h"
#include "platform/gui/fonts.h"
#include "settings/qt_app.h"

namespace {

using namespace pages::duplicate;

// Titles shared by groups whose folders differ deep inside or near the
// top, and titles of their own, one too long for any row.
const std::vector<std::pair<std::string, std::string>> kGroups = {
    {"Holiday Archive.zip", "/home/ana/Documents/Photos/Archive/2018"},
    {"Holiday Archive.zip", "/home/ana/Documents/Photos/Archive/2019"},
    {"Holiday Archive.zip", "/home/ana/Backup/Photos/Archive/2019"},
    {"Tax Return.pdf", "/home/ana/Documents/Taxes/Old Laptop"},
    {"Tax Return.pdf", "/home/ana/Documents/Taxes/New Laptop"},
    {"Band Practice.mp4", "/home/ana/Videos"},
    {"Minutes of the annual general meeting of the allotment society, final draft.odt", "/home/ana/Documents"},
};
// What each folder line shows at least: the start of where the folder
// differs from those of the other groups of its title.
const std::vector<std::string> kDistinctParts = {"/2018", "/2019", "/Back", "/Old Laptop", "/New Laptop", "", ""};

// Row widths: the group table's at the smallest window and the first (its
// least width, less the scroll bar), without the scroll bar, and wider.
constexpr int kRowWidths[] = {306, 320, 480};

TEST(GroupLines, TitlesWholeFoldersCutInTheRowsFonts) {
  settingstest::ensureQtApp();
  const TextWidth titleWidth = widthInFont(platform::gui::fontNamed("Liberation Sans Bold", 13));
  const TextWidth placeWidth = widthInFont(platform::gui::fontNamed("Liberation Sans", 11));
  std::vector<std::string_view> titles, folders;
  for (const auto& [title, folder] : kGroups) {
    titles.push_back(title);
    folders.push_back(folder);
  }
  const std::vector<GroupLabel> labels = groupLabels(titles, folders);
  for (int row : kRowWidths) {
    SCOPED_TRACE(row);
    const GroupCellView::Layout layout = GroupCellView::layoutOf(QRect(0, 0, row, 69));
    std::set<std::pair<std::string, std::string>> shown;
    for (size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(kGroups[i].first);
      const GroupLines lines = fitGroupLabel(labels[i], layout.title.width(), titleWidth, layout.place.width(), placeWidth);
      EXPECT_LE(titleWidth(lines.title), layout.title.width());
      EXPECT_LE(placeWidth(lines.place), layout.place.width());
      if (i + 1 < labels.size()) {
        EXPECT_EQ(lines.title, kGroups[i].first) << "the file name whole";
      } else {
        EXPECT_TRUE(lines.title.starts_with("Minutes of")) << lines.title;
        EXPECT_TRUE(lines.title.ends_with("draft.odt")) << lines.title;
      }
      EXPECT_NE(lines.place.find(kDistinctParts[i]), std::string::npos) << lines.place;
      EXPECT_EQ(lines.place.empty(), kDistinctParts[i].empty()) << "a folder only under a shared title";
      shown.insert({lines.title, lines.place});
    }
    EXPECT_EQ(shown.size(), labels.size()) << "two rows read alike";
  }
}

// The same groups on the page, at the smallest window and the first: each
// row shows its title whole, the folder under a shared title, and no two
// rows alike; the lines stay inside the row, clear of the badges.
class GroupTitles : public duptest::DupWindow {};

TEST_F(GroupTitles, ReadableAtTheSmallestWindowAndTheFirst) {
  std::vector<duptest::GroupShape> shapes;
  for (const auto& group : kGroups) shapes.push_back({group.first, "public.plain-text", {{"a"}, {"b"}}});
  installGroups(6, shapes);
  // Each group's first copy in its folder, named by its title.
  for (size_t i = 0; i < kGroups.size(); ++i) {
    auto& first = groups(6)[i].files.front();
    first->url = platform::Url::fileURLWithPath((home() / kGroups[i].second.substr(1) / kGroups[i].first).string());
    first->name = kGroups[i].first;
  }
  openDetail(6);
  pressKind(5);  // Other
  auto* page = kinds();
  ASSERT_EQ(page->groupDD()->rowCount(), static_cast<int>(kGroups.size()));
  auto* cell = qobject_cast<GroupCellView*>(page->categoryView()->itemDelegate());
  ASSERT_NE(cell, nullptr);
  for (const QSize size : {QSize(900, 600), QSize(1040, 720)}) {
    SCOPED_TRACE(size.width());
    window()->resize(size);
    // The list lays its rows out again after the resize.
    ASSERT_TRUE(waitFor([&] {
      return page->categoryView()->visualRect(page->groupDD()->index(0, 0)).width() ==
             page->categoryView()->viewport()->width();
    }));
    ASSERT_EQ(window()->size(), size);
    EXPECT_EQ(page->categoryView()->viewport()->width(), kRowWidths[0]);
    std::set<std::pair<QString, QString>> shown;
    for (int row = 0; row < page->groupDD()->rowCount(); ++row) {
      const model::Category* group = page->groupDD()->groupAt(row);
      const QRect rect = page->categoryView()->visualRect(page->groupDD()->index(row, 0));
      EXPECT_LE(rect.right(), page->categoryView()->viewport()->width());
      const GroupLabel& label = *page->groupDD()->labelAt(row);
      const QString title = cell->shownTitle(label, rect);
      const QString place = cell->shownPlace(label, rect);
      if (group->title.size() < 40) {
        EXPECT_EQ(title.toStdString(), group->title);
      }
      EXPECT_EQ(place.isEmpty(), label.place.empty()) << group->title;
      const GroupCellView::Layout layout = GroupCellView::layoutOf(rect);
      EXPECT_LE(layout.place.right(), layout.size.left()) << "the folder clear of the badges";
      EXPECT_LE(layout.title.bottom(), layout.size.top()) << "the title above the badges";
      EXPECT_GE(layout.title.left(), layout.image.right());
      shown.insert({title, place});
    }
    EXPECT_EQ(shown.size(), kGroups.size()) << "two rows read alike";
  }
}

}  // namespace
