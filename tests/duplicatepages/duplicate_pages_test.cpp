// The Duplicate and Similar result pages in the real window, offscreen: kind
// switches, the chart, the group lists and their boxes, the marks only the
// user's clicks change, the previews and the bars.
#include <fstream>
#include <set>

#include <QAction>
#include <QPieSeries>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dup_window.h"
#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/framework/sort_popup.h"
#include "pages/framework/scan_animation_view.h"
#include "pages/modules/duplicate/copy_cell_view.h"
#include "pages/modules/duplicate/group_cell_view.h"
#include "pages/modules/duplicate/group_table_view.h"
#include "pages/overview/top_overview_page.h"
#include "pages/modules/duplicate/kind_chart_view.h"
#include "pages/modules/duplicate/preview_loader.h"
#include "pages_support/scripted_scans.h"
#include "platform/resources/bundle.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"
#include "shell/right_split_controller.h"

namespace {

using duptest::GroupShape;
using pages::DuplicateTabSwitchController;
constexpr int64_t kDup = 6;
constexpr int64_t kSim = 7;

GroupShape g(std::string title, std::string type, int copies, int64_t size = 10) {
  GroupShape shape{std::move(title), std::move(type), {}};
  for (int i = 0; i < copies; ++i) shape.copies.push_back({shape.title + "-" + std::to_string(i) + ".dat", size});
  return shape;
}

int64_t shownState(pages::duplicate::GroupDD* dd, int row) {
  const auto value = dd->data(dd->index(row, 0), Qt::CheckStateRole).value<Qt::CheckState>();
  return value == Qt::Checked ? 1 : value == Qt::PartiallyChecked ? -1 : 0;
}

class DuplicatePages : public duptest::DupWindow {
 protected:
  // Videos: 1 group, Music: 2, Images: 2, nothing else.
  void installKinds() {
    installGroups(kDup, {g("clip", "public.mpeg-4", 2), g("song a", "public.mp3", 2), g("photo a", "public.jpeg", 3),
                         g("song b", "public.mp3", 2, 30), g("photo b", "public.png", 2, 50)});
  }
  QModelIndex copyRow(int row) const { return kinds()->detailDD()->index(row, 0); }
};

TEST_F(DuplicatePages, KindSwitchesAsTheButtonsSay) {
  installKinds();
  openDetail(kDup);
  auto* tabs = dupTop()->childSwitchController();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(dupTop()->currentBtn(), dupTop()->kindButton(0));
  EXPECT_FALSE(dupTop()->kindButton(0)->icon().isNull());
  EXPECT_EQ(DuplicateTabSwitchController::currentToName, "All");
  EXPECT_EQ(DuplicateTabSwitchController::currentToKind, "");
  EXPECT_EQ(tabs->shownIndex(), 0);

  struct Step {
    size_t button;
    bool refused;
    std::string kind;
    int64_t shown;
    shell::TransitionOption option;  // of the last transition run
  };
  using O = shell::TransitionOption;
  const std::vector<Step> steps = {
      {4, true, "", 0, O::none},               // Documents: no groups
      {1, false, "Video", 1, O::slideLeft},    // All -> Videos slides left
      {2, false, "Music", 1, O::slideLeft},    // kind to kind: no transition
      {2, false, "Music", 1, O::slideLeft},    // the current button again
      {0, false, "All", 0, O::slideRight},     // back to the chart
      {5, true, "All", 0, O::slideRight},      // Other: no groups
      {3, false, "Image", 1, O::slideLeft},
  };
  size_t alerts = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const auto before = tabs->lastTransition();
    pressKind(step.button);
    SCOPED_TRACE(i);
    EXPECT_EQ(dialogs_.shown.size(), alerts + (step.refused ? 1 : 0));
    alerts = dialogs_.shown.size();
    EXPECT_EQ(DuplicateTabSwitchController::currentToKind, step.kind);
    EXPECT_EQ(tabs->shownIndex(), step.shown);
    EXPECT_EQ(tabs->lastTransition() ? tabs->lastTransition()->option : O::none, step.option);
    if (!step.refused) {
      EXPECT_EQ(dupTop()->currentBtn(), dupTop()->kindButton(step.button));
    }
    if (step.button == 2 && i == 2) {
      EXPECT_EQ(tabs->lastTransition()->to, before->to);  // no new transition
      EXPECT_EQ(kinds()->categoryRow, 0);
      EXPECT_EQ(kinds()->groupDD()->rowCount(), 2);
      EXPECT_EQ(kinds()->currentGroup()->title, "song a");
    }
  }
  EXPECT_EQ(dialogs_.shown.front().text.title, "Error");
  EXPECT_EQ(dialogs_.shown.front().text.message, "There are no files available for duplication");
  for (size_t b = 0; b < 6; ++b) EXPECT_EQ(dupTop()->kindButton(b)->icon().isNull(), b != 3) << b;
}

TEST_F(DuplicatePages, ChartHasASlicePerKindWithGroups) {
  installGroups(kDup, {g("v1", "public.mpeg-4", 2), g("v2", "public.mpeg-4", 2), g("v3", "com.apple.quicktime-movie", 2),
                       g("m1", "public.mp3", 2)});
  openDetail(kDup);
  const auto& slices = dupTop()->chartPage()->allView()->slices();
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0].label, "video");
  EXPECT_EQ(slices[0].value, 3);
  EXPECT_EQ(slices[0].color, settings::UIUtil::themeColor("charts-color-1"));
  EXPECT_EQ(slices[1].label, "music");
  EXPECT_EQ(slices[1].value, 1);
  EXPECT_EQ(slices[1].color, settings::UIUtil::themeColor("charts-color-2"));
  EXPECT_DOUBLE_EQ(dupTop()->chartPage()->allView()->series()->holeSize(), 0.72);

  // Another language, no groups at all.
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  dupTop()->chartPage()->viewWillAppear();
  EXPECT_EQ(dupTop()->chartPage()->allView()->slices()[1].label, "Musik");
  installGroups(kDup, {});
  dupTop()->chartPage()->viewWillAppear();
  EXPECT_TRUE(dupTop()->chartPage()->allView()->slices().empty());
  model::LanguageBundle::set(std::nullopt);
}

TEST_F(DuplicatePages, DuplicatePlaceholderBoxesAreRefused) {
  // A real group at finder 0: an accepted placeholder click would check it.
  installGroups(kDup, {g("clip", "public.mpeg-4", 2)});
  openDetail(kDup);
  DuplicateTabSwitchController::currentToKind = "Ducoument";  // a kind emptied since it was chosen
  kinds()->reloadCateData();
  kinds()->reloadData();
  ASSERT_EQ(kinds()->groupDD()->rowCount(), 1);
  EXPECT_EQ(kinds()->currentGroup()->title, "No File");
  kinds()->categoryUpdateStatus(0);
  kinds()->detailUpdateStatus(copyRow(0));
  kinds()->selectCategoryBtn()->click();
  kinds()->selectDetailBtn()->click();
  EXPECT_EQ(marks(kDup), (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(groups(kDup)[0].state, 0);
  EXPECT_FALSE(kinds()->selectCategoryBtn()->isChecked());
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[0].text.message, "Empty category can't be choose");
  EXPECT_EQ(dialogs_.shown[1].text.title, "Error");
  EXPECT_EQ(kinds()->currentGroup()->files[0]->checked, 0);
}

TEST_F(DuplicatePages, SimilarPlaceholderIsMarkedLikeAnyGroup) {
  // Similar with its engine's placeholder as the only group.
  model::AppModuleService::appModules()[kSim].categories =
      std::vector<model::Category>{duplicates::SimilarFolderInfo::emptyCategory()};
  openDetail(kSim);
  ASSERT_EQ(simTop()->groupDD()->rowCount(), 1);
  const struct {
    const char* name;
    std::function<void()> click;
    int64_t state;
  } clicks[] = {
      {"group box on", [&] { simTop()->categoryUpdateStatus(0); }, 1},
      {"picture box off", [&] { simTop()->detailUpdateStatus(simTop()->detailDD()->index(0, 0)); }, 0},
      {"Select All groups on", [&] { simTop()->selectCategoryBtn()->click(); }, 1},
      {"Select All groups off", [&] { simTop()->selectCategoryBtn()->click(); }, 0},
      {"Select All pictures on", [&] { simTop()->selectDetailBtn()->click(); }, 1},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    c.click();
    EXPECT_EQ(marks(kSim), (std::vector<int64_t>{c.state}));
    EXPECT_EQ(groups(kSim)[0].state, c.state);
    EXPECT_EQ(shownState(simTop()->groupDD(), 0), c.state);
  }
  EXPECT_TRUE(dialogs_.shown.empty()) << "no refusal";
}

TEST_F(DuplicatePages, GroupBoxesFollowTheirCopiesAndMapByFinder) {
  installKinds();
  openDetail(kDup);
  pressKind(3);  // Images: "photo a" (finder 2) in row 0, "photo b" (finder 4) in row 1
  auto* dd = kinds()->groupDD();
  ASSERT_EQ(dd->rowCount(), 2);
  // Three copies: one on is mixed, all on is on, all off is off.
  const std::vector<std::pair<std::vector<int>, int64_t>> clicks = {{{0}, -1}, {{1, 2}, 1}, {{0, 1, 2}, 0}};
  for (const auto& [rows, state] : clicks) {
    for (int row : rows) kinds()->detailUpdateStatus(copyRow(row));
    EXPECT_EQ(groups(kDup)[2].state, state);
    EXPECT_EQ(shownState(dd, 0), state);
  }
  // A mixed group box turns on with every copy.
  kinds()->detailUpdateStatus(copyRow(1));
  kinds()->categoryUpdateStatus(0);
  EXPECT_EQ(groups(kDup)[2].state, 1);
  for (const auto& copy : groups(kDup)[2].files) EXPECT_EQ(copy->checked, 1);
  EXPECT_EQ(groups(kDup)[0].state, 0);
  EXPECT_EQ(kinds()->categoryView()->selectedRow(), 0);
  // Row 1 is the group of finder 4, whatever its place in the module.
  kinds()->categoryUpdateStatus(1);
  EXPECT_EQ(groups(kDup)[4].state, 1);
  EXPECT_EQ(groups(kDup)[3].state, 0);
  EXPECT_EQ(kinds()->categoryView()->selectedRow(), 1);
  EXPECT_EQ(kinds()->currentGroup()->title, "photo b");
}

// A scan of all modules may replace the groups while the page shows the old
// ones: a box of a group no longer at its `finder` changes nothing.
TEST_F(DuplicatePages, BoxesOfAReplacedListChangeNothing) {
  installKinds();
  openDetail(kDup);
  pressKind(3);
  const QModelIndex staleCopy = copyRow(0);
  installGroups(kDup, {g("new a", "public.jpeg", 2), g("new b", "public.jpeg", 2), g("new c", "public.jpeg", 2)});
  kinds()->detailUpdateStatus(staleCopy);
  EXPECT_EQ(marks(kDup), std::vector<int64_t>(6, 0));
  // The page now lists what the catalogue holds, and its boxes work.
  EXPECT_EQ(kinds()->currentGroup()->title, "new a");
  kinds()->categoryUpdateStatus(0);
  EXPECT_EQ(groups(kDup)[0].state, 1);
  // The same for a group's box.
  installGroups(kDup, {g("newer", "public.jpeg", 2)});
  kinds()->categoryUpdateStatus(0);
  EXPECT_EQ(marks(kDup), std::vector<int64_t>(2, 0));
  EXPECT_EQ(kinds()->currentGroup()->title, "newer");
}

// The groups' Select All marks the groups the list shows, no other: not the
// other kinds', not those a search hides.
TEST_F(DuplicatePages, GroupsSelectAllTakesTheGroupsShown) {
  installKinds();
  openDetail(kDup);
  pressKind(3);  // Images: "photo a" (3 copies) and "photo b" (2)
  kinds()->selectCategoryBtn()->click();
  for (const auto& group : groups(kDup))
    EXPECT_EQ(group.state, group.type == "public.mp3" || group.type == "public.mpeg-4" ? 0 : 1) << group.title;
  EXPECT_TRUE(dupBar()->selectItemNumberAndSizeLabel()->text().contains("/5 Item Selected"));
  kinds()->selectCategoryBtn()->click();
  EXPECT_EQ(marks(kDup), std::vector<int64_t>(11, 0));

  installGroups(kSim, {{"Beach", "public.jpeg", {{"a.jpg"}, {"b.jpg"}}},
                       {"Mountain", "public.jpeg", {{"c.jpg"}, {"d.jpg"}}}});
  openDetail(kSim);
  simTop()->searchBtn()->setText("beach");
  simTop()->selectCategoryBtn()->click();
  EXPECT_EQ(marks(kSim), (std::vector<int64_t>{1, 1, 0, 0}));
}

// A list the catalogue has left behind (a scan of all modules replaced the
// groups, or a clean took a copy out) marks nothing on Select All: the page
// shows what the catalogue holds now, and nothing it never showed is
// cleaned.
TEST_F(DuplicatePages, GroupsSelectAllOnAStaleListMarksNothing) {
  struct Row {
    const char* name;
    int64_t module;
    std::function<void()> change;  // behind the page's back
    std::string shownAfter;        // the first group the page shows then
  };
  const std::vector<Row> rows = {
      {"Duplicate: groups replaced", kDup,
       [&] { installGroups(kDup, {g("never-shown", "public.jpeg", 2)}); }, "never-shown"},
      {"Similar: groups replaced", kSim,
       [&] { installGroups(kSim, {g("never-shown", "public.jpeg", 2)}); }, "never-shown"},
      {"Duplicate: a copy taken out", kDup,
       [&] { groups(kDup)[0].files.pop_back(); }, "seen"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    installGroups(row.module, {g("seen", "public.jpeg", 3)});
    openDetail(row.module);
    if (row.module == kDup) pressKind(3);
    auto* top = row.module == kDup ? static_cast<pages::duplicate::GroupListPage*>(kinds()) : simTop();
    ASSERT_EQ(top->currentGroup()->title, "seen");
    row.change();
    top->selectCategoryBtn()->click();
    for (int64_t mark : marks(row.module)) EXPECT_EQ(mark, 0);
    EXPECT_FALSE(top->selectCategoryBtn()->isChecked());
    EXPECT_EQ(top->currentGroup()->title, row.shownAfter);
    EXPECT_EQ(top->currentGroup()->files.size(), groups(row.module)[0].files.size());
    auto* bar = row.module == kDup ? static_cast<pages::duplicate::GroupBottomBar*>(dupBar())
                                   : static_cast<pages::duplicate::GroupBottomBar*>(simBar());
    EXPECT_FALSE(bar->cleanBtn()->isEnabled());
    // Pressed again on the list now shown, it marks every copy.
    top->selectCategoryBtn()->click();
    for (int64_t mark : marks(row.module)) EXPECT_EQ(mark, 1);
    top->selectCategoryBtn()->click();
  }
}

TEST_F(DuplicatePages, SortsByTagInAnotherLanguage) {
  installGroups(kDup, {g("b", "public.jpeg", 2, 20), g("a", "public.jpeg", 2, 90), g("c", "public.jpeg", 2, 40)});
  openDetail(kDup);
  pressKind(3);
  // After the sidebar's appearance, which sets the bundle of the saved choice.
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  kinds()->viewWillAppear();
  auto* sort = kinds()->sortBtn();
  EXPECT_NE(sort->actionWithTag(1)->text(), "Size");  // translated
  auto titles = [this] {
    std::vector<std::string> out;
    for (int r = 0; r < kinds()->groupDD()->rowCount(); ++r) out.push_back(kinds()->groupDD()->groupAt(r)->title);
    return out;
  };
  sort->actionWithTag(1)->trigger();  // Size, still ascending
  EXPECT_EQ(titles(), (std::vector<std::string>{"b", "c", "a"}));
  sort->actionWithTag(6)->trigger();  // Descending
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "c", "b"}));
  sort->actionWithTag(0)->trigger();  // Name, still descending
  EXPECT_EQ(titles(), (std::vector<std::string>{"c", "b", "a"}));
  // A checked copy in the sorted list changes the group shown in its row.
  kinds()->selectCategoryRow(0);
  kinds()->detailUpdateStatus(copyRow(0));
  EXPECT_EQ(groups(kDup)[2].state, -1);
  model::LanguageBundle::set(std::nullopt);
}

TEST_F(DuplicatePages, SimilarSearchesGroupTitlesOnly) {
  installGroups(kSim, {{"Beach", "public.jpeg", {{"a.jpg"}, {"b.jpg"}}},
                       {"Mountain", "public.jpeg", {{"beach-1.jpg"}, {"c.jpg"}}}});
  openDetail(kSim);
  auto* search = simTop()->searchBtn();
  const std::vector<std::pair<std::string, int>> rows = {{"beach", 1}, {"MOUNT", 1}, {"1.jpg", 0}, {"", 2}};
  for (const auto& [words, count] : rows) {
    search->setText(QString::fromStdString(words));
    EXPECT_EQ(simTop()->groupDD()->rowCount(), count) << words;
    EXPECT_EQ(simTop()->detailDD()->rowCount(), count == 0 ? 0 : 2) << words;
  }
  // With a search in force, the box in row 0 is the group shown there.
  search->setText("mount");
  simTop()->categoryUpdateStatus(0);
  EXPECT_EQ(groups(kSim)[1].state, 1);
  EXPECT_EQ(groups(kSim)[0].state, 0);
}

TEST_F(DuplicatePages, SimilarPictureBoxMarksTheSameFileElsewhere) {
  installGroups(kSim, {{"one", "public.jpeg", {{"a.jpg"}, {"b.jpg"}}}, {"two", "public.jpeg", {{"c.jpg"}, {"d.jpg"}}}});
  // The same file in both groups (the engine never makes it; the page copes).
  groups(kSim)[1].files[1]->url = groups(kSim)[0].files[0]->url;
  openDetail(kSim);
  simTop()->detailUpdateStatus(simTop()->detailDD()->index(0, 0));
  EXPECT_EQ(marks(kSim), (std::vector<int64_t>{1, 0, 0, 1}));
  EXPECT_EQ(shownState(simTop()->groupDD(), 1), -1);
  // A group's box leaves the copies in other groups alone.
  simTop()->categoryUpdateStatus(0);
  simTop()->categoryUpdateStatus(0);
  EXPECT_EQ(marks(kSim), (std::vector<int64_t>{0, 0, 0, 1}));
}

// Only the user's clicks on boxes change a copy's mark.
TEST_F(DuplicatePages, NothingButBoxesChangesMarks) {
  installKinds();
  groups(kDup)[2].files[1]->checked = 1;
  groups(kDup)[2].state = -1;
  openDetail(kDup);
  const auto before = marks(kDup);
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"kind switch", [&] { pressKind(3); }},
      {"kind to kind", [&] { pressKind(2); }},
      {"sort", [&] { kinds()->sortBtn()->actionWithTag(1)->trigger(); }},
      {"search", [&] { kinds()->searchBtn()->setText("1"); }},
      {"row choice", [&] { kinds()->selectCategoryRow(1); }},
      {"preview", [&] { kinds()->detailDD()->selectDetailEvent(kinds()->currentGroup()->files[0]->url); }},
      {"appearance", [&] { kinds()->viewWillAppear(); }},
      {"back to All", [&] { pressKind(0); }},
      {"bar appearance", [&] { dupBar()->viewWillAppear(); }},
      {"other module", [&] { openDetail(kSim); openDetail(kDup); }},
  };
  for (const auto& [name, action] : actions) {
    action();
    settle();
    EXPECT_EQ(marks(kDup), before) << name;
  }
}

// A scan that finds nothing says so, and says why when its folder could not
// be read; with groups again the notes go.
TEST_F(DuplicatePages, AnEmptyScanSaysWhy) {
  std::filesystem::create_directories(home() / "empty");
  struct Row {
    const char* name;
    int64_t module;
    std::string folder;
    std::string note;
  };
  const std::string empty = (home() / "empty").string();
  const std::string missing = (home() / "missing").string();
  const std::vector<Row> rows = {
      {"Duplicate, an empty folder", kDup, empty, "Nothing to show: " + empty + " holds no duplicate files."},
      {"Duplicate, a missing folder", kDup, missing, "Nothing to show: " + missing + " could not be read."},
      {"Similar, an empty folder", kSim, empty, "Nothing to show: " + empty + " holds no similar pictures."},
      {"Similar, a missing folder", kSim, missing, "Nothing to show: " + missing + " could not be read."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.module == kDup)
      duplicates::DuplicateService::setPath(row.folder);
    else
      duplicates::SimilarService::setPath(row.folder);
    scanFromOverview(row.module);
    QLabel* note = row.module == kDup ? dupTop()->chartPage()->emptyNote() : simTop()->emptyNote();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), row.note);
    if (row.module == kDup) {
      EXPECT_FALSE(dupTop()->chartPage()->allView()->isVisible());
    }
  }
  // In another language.
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  simTop()->viewWillAppear();
  EXPECT_EQ(simTop()->emptyNote()->text().toStdString(),
            "Nichts anzuzeigen: " + missing + " konnte nicht gelesen werden.");
  model::LanguageBundle::set(std::nullopt);

  installGroups(kDup, {g("clip", "public.mpeg-4", 2)});
  installGroups(kSim, {g("beach", "public.jpeg", 2)});
  openDetail(kDup);
  EXPECT_FALSE(dupTop()->chartPage()->emptyNote()->isVisible());
  EXPECT_TRUE(dupTop()->chartPage()->allView()->isVisible());
  openDetail(kSim);
  EXPECT_FALSE(simTop()->emptyNote()->isVisible());
}

// At the window's first size every copy shows its whole name and the part
// of its folder where the copies differ, and no two group titles read alike.
TEST_F(DuplicatePages, RowsAtTheFirstWindowSizeTellCopiesAndGroupsApart) {
  window()->resize(1040, 720);
  const std::string deep = "projects/clients/reports/quarterly/";
  installGroups(kDup, {{"summary.pdf", "com.adobe.pdf",
                        {{deep + "2023/final/summary.pdf"}, {deep + "2024/final/summary.pdf"},
                         {"archive/" + deep + "2024/final/summary.pdf"}}}});
  std::vector<GroupShape> pictures;
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "IMG_20240501_100" + std::to_string(i) + ".jpg";
    pictures.push_back({name, "Picture", {{"camera/" + name}, {"camera/" + name.substr(0, 17) + " copy.jpg"}}});
  }
  installGroups(kSim, pictures);
  for (int64_t module : {kDup, kSim})
    for (auto& group : groups(module))
      for (auto& copy : group.files) copy->name = std::filesystem::path(copy->url.path()).filename().string();

  for (int64_t module : {kDup, kSim}) {
    SCOPED_TRACE(module);
    openDetail(module);
    if (module == kDup) pressKind(5);
    auto* top = module == kDup ? static_cast<pages::duplicate::GroupListPage*>(kinds()) : simTop();
    auto* groupCell = qobject_cast<pages::duplicate::GroupCellView*>(top->categoryView()->itemDelegate());
    ASSERT_NE(groupCell, nullptr);
    std::set<QString> titles;
    for (int row = 0; row < top->groupDD()->rowCount(); ++row) {
      const QRect rect = top->categoryView()->visualRect(top->groupDD()->index(row, 0));
      titles.insert(groupCell->shownTitle(*top->groupDD()->labelAt(row), rect));
      top->selectCategoryRow(row);
      std::set<std::pair<QString, QString>> copies;
      for (int c = 0; c < top->detailDD()->rowCount(); ++c) {
        const QModelIndex index = top->detailDD()->index(c, 0);
        const model::FolderInfo* node = top->detailDD()->nodeAt(index);
        const auto lines = top->copyCell()->shownLines(*node, top->detailView()->visualRect(index));
        EXPECT_EQ(lines.title.toStdString(), node->name);
        EXPECT_FALSE(lines.path.isEmpty());
        copies.insert({lines.title, lines.path});
      }
      EXPECT_EQ(copies.size(), static_cast<size_t>(top->detailDD()->rowCount())) << "copies of group " << row;
    }
    EXPECT_EQ(titles.size(), static_cast<size_t>(top->groupDD()->rowCount()));
  }
}

// The overview's scan ring is drawn whole at every window size from the
// smallest up, and neither it nor the module's picture covers the texts.
TEST_F(DuplicatePages, ScanRingIsWholeAtEveryWindowSize) {
  openOverview(kDup);
  auto* top = overviewTop(kDup);
  for (const QSize size : {QSize(900, 600), QSize(1040, 720), QSize(1280, 800), QSize(1590, 960)}) {
    SCOPED_TRACE(size.width());
    window()->resize(size);
    top->startScan();
    top->animationView()->setDurations(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    settle();
    ASSERT_TRUE(top->animationView()->isVisible());
    const QImage ring = top->animationView()->grab().toImage();
    const QColor stroke = top->animationView()->strokeColor();
    QRect drawn;
    for (int y = 0; y < ring.height(); ++y)
      for (int x = 0; x < ring.width(); ++x) {
        const QColor c = ring.pixelColor(x, y);
        const int distance =
            std::abs(c.red() - stroke.red()) + std::abs(c.green() - stroke.green()) + std::abs(c.blue() - stroke.blue());
        if (distance < 40) drawn = drawn.united(QRect(x, y, 1, 1));
      }
    ASSERT_FALSE(drawn.isEmpty());
    // A ring cut by its view's edge is wider than high.
    EXPECT_LE(std::abs(drawn.width() - drawn.height()), 2) << drawn.width() << " x " << drawn.height();
    EXPECT_GT(drawn.top(), 0);
    EXPECT_LT(drawn.bottom(), ring.height() - 1);
    EXPECT_GE(drawn.height(), 40);
    // Neither the ring nor the picture it stands in for covers the texts.
    EXPECT_LE(top->animationView()->geometry().bottom(), top->titleLabel()->geometry().top());
    top->endScan();
    settle();
    EXPECT_LE(top->imageViews()->geometry().bottom(), top->titleLabel()->geometry().top());
  }
}

class Previews : public DuplicatePages {
 protected:
  std::string picture(const std::string& name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const auto path = (home() / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }
  const QPixmap& shownFor(pages::duplicate::GroupListPage* page, const std::string& path) {
    // Every answer here differs from the one before it: the new one is in
    // once the preview changes, however long the decode took.
    const qint64 before = page->shownPreview().cacheKey();
    page->reloadShowImageView(platform::Url::fileURLWithPath(path));
    EXPECT_TRUE(waitFor([&] { return page->shownPreview().cacheKey() != before; })) << path;
    return page->shownPreview();
  }
};

TEST_F(Previews, PictureIconOrAppCache) {
  installKinds();
  openDetail(kDup);
  pressKind(3);
  const QImage appCache = shell::bundleImage("App_Cache").toImage();
  const std::string red = picture("red.png", QSize(40, 30), Qt::red);
  const std::string blue = picture("blue.png", QSize(20, 20), Qt::blue);
  std::ofstream(home() / "notes.txt") << "words";

  auto* page = kinds();
  const QPixmap& shown = shownFor(page, red);
  EXPECT_EQ(shown.size(), QSize(40, 30));
  EXPECT_EQ(shown.toImage().pixelColor(5, 5), QColor(Qt::red));
  // A text file: its type's icon, never App_Cache, without decoding it.
  EXPECT_NE(shownFor(page, (home() / "notes.txt").string()).toImage(), appCache);
  // A deleted file.
  std::filesystem::remove(home() / "notes.txt");
  EXPECT_EQ(shownFor(page, (home() / "notes.txt").string()).toImage(), appCache);
  // A quick second choice wins over the first's late answer.
  page->reloadShowImageView(platform::Url::fileURLWithPath(red));
  page->reloadShowImageView(platform::Url::fileURLWithPath(blue));
  ASSERT_TRUE(waitFor([&] { return page->shownPreview().toImage().pixelColor(5, 5) == QColor(Qt::blue); }));
  settle(std::chrono::milliseconds(300));  // room for the first's late answer
  EXPECT_EQ(page->shownPreview().toImage().pixelColor(5, 5), QColor(Qt::blue));
  // Above the allocation limit the picture is refused.
  pages::duplicate::PreviewLoader::setAllocationLimitForTesting(1);
  const std::string big = picture("big.png", QSize(2000, 2000), Qt::green);
  const QImage refused = shownFor(page, big).toImage();
  EXPECT_NE(refused.pixelColor(refused.width() / 2, refused.height() / 2), QColor(Qt::green));
  pages::duplicate::PreviewLoader::setAllocationLimitForTesting(0);
  // The Similar page shows App_Cache for what is no picture.
  std::ofstream(home() / "notes2.txt") << "words";
  openDetail(kSim);
  EXPECT_EQ(shownFor(simTop(), (home() / "notes2.txt").string()).toImage(), appCache);
}

class Bars : public DuplicatePages {};

TEST_F(Bars, DeclineCleanPruneAndCleanDone) {
  struct Row {
    const char* name;
    int64_t module;
    bool confirm;
    bool moduleShown;  // still on screen when the clean ends
    std::string page;  // the top half's page after the end
  };
  const std::vector<Row> rows = {
      {"Duplicate declined", kDup, false, true, "Duplicate Detail"},
      {"Duplicate cleaned", kDup, true, true, "cleanDoneView"},
      {"Similar cleaned", kSim, true, true, "cleanDoneView"},
      {"Duplicate, another module shown", kDup, true, false, "Junk File Overview"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs_.shown.clear();
    // Group 0: one of two copies checked; group 1: all three; group 2: none.
    installGroups(row.module, {{"x", "public.jpeg", {{"x0", 5, 1}, {"x1", 5}}},
                               {"y", "public.jpeg", {{"y0", 7, 1}, {"y1", 7, 1}, {"y2", 7, 1}}},
                               {"z", "public.jpeg", {{"z0", 9}, {"z1", 9}}}});
    for (auto& group : groups(row.module)) group.state = model::AppModuleService::calculateParentState(group.files);
    openDetail(row.module);
    if (row.module == kDup) pressKind(3);
    pages::duplicate::GroupBottomBar* bar = row.module == kDup ? static_cast<pages::duplicate::GroupBottomBar*>(dupBar())
                                                               : simBar();
    auto* top = row.module == kDup ? static_cast<pages::duplicate::GroupListPage*>(kinds()) : simTop();
    top->categoryRow = 2;  // "z", the last group, is current
    top->reloadData();
    dialogs_.answers = {row.confirm ? 0 : 1};
    bar->cleanBtn()->click();
    if (!row.confirm) {
      // The Clean button's usage event goes out even when declined.
      EXPECT_TRUE(waitFor([&] {
        std::ifstream log(logPath());
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        return text.find("CleanButtonEvent") != std::string::npos &&
               text.find("Duplicate Clean Button") != std::string::npos;
      }));
      EXPECT_TRUE(bar->cleanBtn()->isEnabled());
      EXPECT_EQ(groups(row.module).size(), 3u);
      EXPECT_TRUE(std::filesystem::exists(home() / "g0" / "x0"));
      continue;
    }
    EXPECT_FALSE(bar->cleanBtn()->isEnabled());
    EXPECT_FALSE(bar->reScanBtn()->isEnabled());
    EXPECT_EQ(bar->cleanBtn()->text(), "Cleanning");
    if (!row.moduleShown) openOverview(2);
    ASSERT_TRUE(waitFor([&] { return bar->reScanBtn()->isEnabled(); }));
    settle();
    EXPECT_EQ(bar->cleanBtn()->text(), "Clean");
    EXPECT_FALSE(bar->cleanBtn()->isEnabled()) << "nothing is left checked";
    EXPECT_FALSE(std::filesystem::exists(home() / "g0" / "x0"));
    EXPECT_TRUE(std::filesystem::exists(home() / "g0" / "x1"));
    // "x" kept one copy and "y" none: both went; "z" stays as finder 0.
    ASSERT_EQ(groups(row.module).size(), 1u);
    EXPECT_EQ(groups(row.module)[0].title, "z");
    EXPECT_EQ(groups(row.module)[0].finder, 0);
    EXPECT_EQ(shownTop(), row.page);
    EXPECT_EQ(top->groupDD()->rowCount(), 1);
    EXPECT_EQ(top->categoryRow, 0);  // pulled back inside the list
    EXPECT_EQ(dialogs_.shown.size(), 1u);  // the confirmation only
  }
}

TEST_F(Bars, FailuresAreNamedAndKeepTheirMarks) {
  installGroups(kSim, {{"x", "public.jpeg", {{"x0", 5, 1}, {"x1", 5}}},
                       {"y", "public.jpeg", {{"y0", 5, 1}, {"y1", 5}, {"y2", 5}}}});
  for (auto& group : groups(kSim)) group.state = -1;
  openDetail(kSim);
  // The clean removed y0 and failed on x0 (the service left it listed).
  const std::string failed = groups(kSim)[0].files[0]->url.absoluteString();
  groups(kSim)[1].files.erase(groups(kSim)[1].files.begin());
  for (size_t i = 0; i < groups(kSim)[1].files.size(); ++i) groups(kSim)[1].files[i]->findex = static_cast<int64_t>(i);
  simBar()->cleanReceiver()->done(true, {failed}, 1, 5);
  settle();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text.title, "Clean Failed");
  EXPECT_TRUE(dialogs_.shown[0].text.message.contains("x0"));
  // "y" kept two copies; "x" still has both (x0 failed) and stays with its mark.
  ASSERT_EQ(groups(kSim).size(), 2u);
  EXPECT_EQ(groups(kSim)[0].files[0]->checked, 1);
  EXPECT_EQ(shownTop(), "cleanDoneView");

  // The Duplicate bar names the groups pruning took away.
  installGroups(kDup, {{"lone", "public.jpeg", {{"l0", 5, 1}}}, {"pair", "public.jpeg", {{"p0", 5}, {"p1", 5}}}});
  openDetail(kDup);
  dupBar()->cleanReceiver()->done(true, {groups(kDup)[0].files[0]->url.absoluteString()}, 0, 0);
  settle();
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_TRUE(dialogs_.shown[1].text.message.contains("lone"));
  EXPECT_EQ(shownTop(), "Duplicate Detail");  // nothing went: no clean-done
}

// Clean is offered only while a checked copy names a file.
TEST_F(Bars, CleanIsOfferedOnlyWithACheckedCopy) {
  for (int64_t module : {kDup, kSim}) {
    SCOPED_TRACE(module);
    installGroups(module, {g("pair", "public.jpeg", 2)});
    openDetail(module);
    if (module == kDup) pressKind(3);
    auto* top = module == kDup ? static_cast<pages::duplicate::GroupListPage*>(kinds()) : simTop();
    auto* bar = module == kDup ? static_cast<pages::duplicate::GroupBottomBar*>(dupBar())
                               : static_cast<pages::duplicate::GroupBottomBar*>(simBar());
    const std::vector<std::pair<std::function<void()>, bool>> steps = {
        {[] {}, false},
        {[&] { top->detailUpdateStatus(top->detailDD()->index(0, 0)); }, true},
        {[&] { top->detailUpdateStatus(top->detailDD()->index(0, 0)); }, false},
        {[&] { top->selectCategoryBtn()->click(); }, true},
        {[&] { top->selectCategoryBtn()->click(); }, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
      steps[i].first();
      settle();
      EXPECT_EQ(bar->cleanBtn()->isEnabled(), steps[i].second) << "step " << i;
    }
    dialogs_.answers = {0};
    bar->cleanBtn()->click();
    EXPECT_TRUE(dialogs_.shown.empty()) << "a disabled Clean asks nothing";
  }
  // Similar's placeholder checked is still nothing to clean.
  model::AppModuleService::appModules()[kSim].categories =
      std::vector<model::Category>{duplicates::SimilarFolderInfo::emptyCategory()};
  openOverview(kSim);
  openDetail(kSim);
  simTop()->categoryUpdateStatus(0);
  EXPECT_EQ(marks(kSim), (std::vector<int64_t>{1}));
  EXPECT_FALSE(simBar()->cleanBtn()->isEnabled());
}

TEST_F(Bars, BackAndReScanSlideRightToTheOverview) {
  pagetest::ScriptedScans scans;
  scans.script(kDup, pagetest::ScriptedScans::evenSteps(1));
  installKinds();
  for (int press : {0, 1}) {
    openDetail(kDup);
    if (press == 0) dupBar()->backBtn()->click();
    else dupBar()->reScanBtn()->click();
    settle();
    auto* bottom = qobject_cast<shell::TabSwitchController*>(split()->childViewController(1));
    EXPECT_EQ(bottom->lastTransition()->option, shell::TransitionOption::slideRight);
    EXPECT_EQ(shownTop(), "Duplicate Overview");
  }
  // Re-Scan starts the overview's scan from a background queue.
  ASSERT_TRUE(waitFor([&] { return scans.reported(kDup) >= 1; }));
  EXPECT_EQ(scans.starts(kDup), 1);
  scans.finish(kDup);
  settle();
}

}  // namespace
