// The Duplicate result page with results that change under it, offscreen:
// the kind it shows after a scan from its overview, and its Select All
// boxes after a change of kind, a clean and a new scan.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dup_window.h"
#include "pages/framework/detail_dd.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages_support/scripted_scans.h"

namespace {

using duptest::GroupShape;
using pages::DuplicateTabSwitchController;
constexpr int64_t kDup = 6;
enum Button : size_t { all, videos, music, images, documents, other };

GroupShape g(std::string title, std::string type, int copies = 2, int64_t checked = 0) {
  GroupShape shape{std::move(title), std::move(type), {}};
  for (int i = 0; i < copies; ++i) shape.copies.push_back({shape.title + "-" + std::to_string(i) + ".dat", 10, checked});
  return shape;
}

const char* const kVideo = "public.mpeg-4";
const char* const kMusic = "public.mp3";
const char* const kImage = "public.jpeg";
const char* const kDocument = "org.openxmlformats.wordprocessingml.document";
const char* const kOther = "public.plain-text";

class KindAndSelection : public duptest::DupWindow {
 protected:
  KindAndSelection() { scans_.script(kDup, pagetest::ScriptedScans::evenSteps(1)); }

  // A group of each kind.
  void installEveryKind() {
    installGroups(kDup, {g("clip", kVideo), g("song", kMusic), g("photo", kImage), g("letter", kDocument),
                         g("notes", kOther)});
  }
  // Videos: 1 group, Music: 2, Images: 2.
  void installKinds() {
    installGroups(kDup, {g("clip", kVideo), g("song a", kMusic), g("photo a", kImage, 3), g("song b", kMusic),
                         g("photo b", kImage)});
  }
  // A scan from the overview, as its Scan button starts one, that finds
  // `found`; up to the Detail pages.
  void newScan(const std::vector<GroupShape>& found) {
    openOverview(kDup);
    overviewBottom(kDup)->scan();
    installGroups(kDup, found);
    scans_.finish(kDup);
    ASSERT_TRUE(waitFor([&] { return shownTop() == "Duplicate Detail"; }));
    settle();
  }
  // The kind button that carries the highlight.
  size_t shownButton() const {
    for (size_t i = 0; i < 6; ++i)
      if (dupTop()->currentBtn() == dupTop()->kindButton(i)) return i;
    return 6;
  }

  pagetest::ScriptedScans scans_;
};

// After a scan the page shows the kind it showed while that kind has
// groups, else the first kind in the buttons' row that has some, else the
// chart; never the placeholder of a kind left empty.
TEST_F(KindAndSelection, ANewScanShowsAKindWithGroups) {
  struct Row {
    const char* name;
    size_t before;
    std::vector<GroupShape> found;
    size_t after;
    std::string kindWord;
    std::string firstGroup;  // of the kind page; none for the chart
  };
  const std::vector<Row> rows = {
      {"the kind shown found groups", images, {g("song", kMusic), g("new photo", kImage)}, images, "Image", "new photo"},
      {"the kind shown found none", images, {g("notes", kOther), g("song", kMusic)}, music, "Music", "song"},
      {"the row's order, not the list's", other, {g("letter", kDocument), g("clip", kVideo)}, videos, "Video", "clip"},
      {"from a kind to the last one", videos, {g("notes", kOther)}, other, "Other", "notes"},
      {"nothing found: the chart", music, {}, all, "All", ""},
      {"the chart stays the chart", all, {g("new photo", kImage)}, all, "All", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    installEveryKind();
    openDetail(kDup);
    if (shownButton() != row.before) {
      pressKind(all);
      pressKind(row.before);
    }
    ASSERT_EQ(shownButton(), row.before);
    newScan(row.found);
    EXPECT_EQ(shownButton(), row.after);
    for (size_t b = 0; b < 6; ++b) EXPECT_EQ(dupTop()->kindButton(b)->icon().isNull(), b != row.after) << b;
    EXPECT_EQ(DuplicateTabSwitchController::currentToKind == "" ? "All" : DuplicateTabSwitchController::currentToKind,
              row.kindWord);
    auto* tabs = dupTop()->childSwitchController();
    EXPECT_EQ(tabs->shownIndex(), row.after == all ? 0 : 1);
    EXPECT_FALSE(tabs->isAnimating());
    if (row.after == all) {
      EXPECT_EQ(dupTop()->chartPage()->emptyNote()->isVisible(), row.found.empty());
      continue;
    }
    ASSERT_NE(kinds()->currentGroup(), nullptr);
    EXPECT_EQ(kinds()->currentGroup()->title, row.firstGroup);
    EXPECT_TRUE(kinds()->isVisible());
  }
}

// The groups' Select All box shows the selection of the kind shown, and
// the copies' box that of the group shown, whatever they showed before: the
// first press always changes the marks.
TEST_F(KindAndSelection, SelectAllShowsTheSelectionOfTheKindShown) {
  installKinds();
  openDetail(kDup);
  pressKind(images);
  QCheckBox* groupsBox = kinds()->selectCategoryBtn();
  QCheckBox* copiesBox = kinds()->selectDetailBtn();
  auto expectBoxes = [&](bool groupsOn, bool copiesOn, const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(groupsBox->isChecked(), groupsOn);
    EXPECT_EQ(groupsBox->text(), groupsOn ? "Deselect All" : "Select All");
    EXPECT_EQ(copiesBox->isChecked(), copiesOn);
    EXPECT_EQ(copiesBox->text(), copiesOn ? "Deselect All" : "Select All");
  };
  auto markedGroups = [&] {
    std::vector<std::string> titles;
    for (const auto& group : groups(kDup))
      if (group.state == model::kChecked) titles.push_back(group.title);
    return titles;
  };
  using Titles = std::vector<std::string>;

  expectBoxes(false, false, "nothing selected");
  groupsBox->click();
  EXPECT_EQ(markedGroups(), (Titles{"photo a", "photo b"}));
  expectBoxes(true, true, "Images selected whole");

  pressKind(music);  // nothing of Music is selected
  expectBoxes(false, false, "kind switch to Music");
  groupsBox->click();  // the first press marks the kind
  EXPECT_EQ(markedGroups(), (Titles{"song a", "photo a", "song b", "photo b"}));
  expectBoxes(true, true, "Music selected");

  pressKind(all);
  pressKind(images);
  expectBoxes(true, true, "back on Images through the chart");
  kinds()->selectCategoryRow(1);
  kinds()->detailUpdateStatus(kinds()->detailDD()->index(0, 0));  // one copy of "photo b" off
  expectBoxes(false, false, "a copy cleared");
  copiesBox->click();
  expectBoxes(true, true, "the copies' box marks the group again");

  // A clean: the Images copies go; the groups left (Music) stay marked, the
  // Videos group unmarked.
  dialogs_.answers = {0};
  pressKind(videos);
  expectBoxes(false, false, "kind switch to Videos");
  pressKind(music);
  groupsBox->click();  // Music off: nothing but Images is marked now
  expectBoxes(false, false, "Music cleared");
  pressKind(images);
  dupBar()->cleanBtn()->click();
  ASSERT_TRUE(waitFor([&] { return dupBar()->reScanBtn()->isEnabled(); }));
  settle();
  EXPECT_EQ(groups(kDup).size(), 3u);
  openDetail(kDup);
  EXPECT_EQ(shownButton(), videos) << "Images went with the clean";
  expectBoxes(false, false, "after the clean");
  groupsBox->click();
  EXPECT_EQ(markedGroups(), (Titles{"clip"}));
  expectBoxes(true, true, "the first press after the clean");

  // A new scan finds other Videos groups, none marked.
  newScan({g("clip", kVideo), g("film", kVideo), g("song", kMusic)});
  EXPECT_EQ(shownButton(), videos);
  expectBoxes(false, false, "after a new scan");
  copiesBox->click();
  EXPECT_EQ(groups(kDup)[0].state, model::kChecked);
  expectBoxes(false, true, "the group shown whole, the kind not");
  groupsBox->click();
  EXPECT_EQ(markedGroups(), (Titles{"clip", "film"}));
  expectBoxes(true, true, "every Videos group");
}

}  // namespace
