// The Duplicate result pages end to end on a real X server with the real
// engines and a real clean: two copies of a picture and three of a text file
// in Documents; Scan, the chart with its "image" slice, Images with the
// picture previewed, the Select All box of Images and then of Other (each
// showing its own kind's selection), the picture's copies checked and
// cleaned after the real confirmation, the clean-done pages, Back to a kind
// that still has groups, and Images refused once its group is gone. Then, at
// the window's first size (1040 x 720) and the smallest (900 x 600), the
// copies of a report kept in deep folders, two archives of one name and the
// Similar groups of numbered pictures: every title whole, and no two copies
// of a group, and no two groups, read alike. Last, a new scan that finds
// only pictures opens Images, and scans of an empty folder say so. A
// screenshot per step.
#include "pages/product_pages.h"
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/duplicate/duplicate_bottom_detail_controller.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/duplicate_top_all_kind_controller.h"
#include "pages/modules/duplicate/duplicate_top_detail_controller.h"
#include "pages/modules/duplicate/copy_cell_view.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "pages/modules/duplicate/group_cell_view.h"
#include "pages/modules/duplicate/group_dd.h"
#include "pages/modules/duplicate/group_table_view.h"
#include "pages/modules/duplicate/kind_chart_view.h"
#include "pages/modules/duplicate/similar_bottom_detail_controller.h"
#include "pages/modules/duplicate/similar_top_detail_controller.h"
#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "pages/framework/scan_animation_view.h"
#include "pages/modules/duplicate/group_list_page.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/top_overview_page.h"
#include "pages_support/xvfb_walk.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"

namespace {

namespace fs = std::filesystem;
using pages::DuplicateTabSwitchController;

// A grey picture whose brightness at (x, y) is `shade`. The walk's looks
// differ in where brightness falls from left to right (all over, in the left
// half, in the top half), which is what the picture hash compares, so no two
// come out similar, nor like the sea's even rows.
QImage lookOf(const std::function<int(int x, int y)>& shade) {
  QImage picture(320, 200, QImage::Format_RGB32);
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 200; ++y) {
      const int v = std::clamp(shade(x, y), 0, 255);
      picture.setPixelColor(x, y, QColor(v, v, v));
    }
  return picture;
}

// Every copy of the current group shows its whole name, and no two of them
// the same lines; the page shows `group`.
void expectCopiesApart(pages::duplicate::GroupListPage* page, const std::string& group) {
  SCOPED_TRACE(group);
  std::set<std::pair<QString, QString>> shown;
  for (int row = 0; row < page->detailDD()->rowCount(); ++row) {
    const QModelIndex index = page->detailDD()->index(row, 0);
    const model::FolderInfo* node = page->detailDD()->nodeAt(index);
    const auto lines = page->copyCell()->shownLines(*node, page->detailView()->visualRect(index));
    EXPECT_EQ(lines.title.toStdString(), node->name);
    EXPECT_FALSE(lines.path.isEmpty()) << node->name;
    EXPECT_TRUE(shown.insert({lines.title, lines.path}).second)
        << "two copies read " << lines.title.toStdString() << " / " << lines.path.toStdString();
  }
}

// Every row of the group table shows its title whole, and no two rows read
// alike.
void expectGroupsApart(pages::duplicate::GroupListPage* page) {
  auto* cell = qobject_cast<pages::duplicate::GroupCellView*>(page->categoryView()->itemDelegate());
  ASSERT_NE(cell, nullptr);
  std::set<std::pair<QString, QString>> shown;
  for (int row = 0; row < page->groupDD()->rowCount(); ++row) {
    const QRect rect = page->categoryView()->visualRect(page->groupDD()->index(row, 0));
    const auto& label = *page->groupDD()->labelAt(row);
    const QString title = cell->shownTitle(label, rect);
    const QString place = cell->shownPlace(label, rect);
    EXPECT_EQ(title.toStdString(), page->groupDD()->groupAt(row)->title);
    EXPECT_TRUE(shown.insert({title, place}).second)
        << "two groups read " << title.toStdString() << " / " << place.toStdString();
  }
}

// Both Select All boxes of the page read `groups` and `copies` ("Select
// All" while off).
void expectBoxes(pages::duplicate::GroupListPage* page, bool groups, bool copies) {
  EXPECT_EQ(page->selectCategoryBtn()->isChecked(), groups);
  EXPECT_EQ(page->selectCategoryBtn()->text(), groups ? "Deselect All" : "Select All");
  EXPECT_EQ(page->selectDetailBtn()->isChecked(), copies);
  EXPECT_EQ(page->selectDetailBtn()->text(), copies ? "Deselect All" : "Select All");
}

TEST(DuplicatePagesWalk, ScanPreviewCleanAndRefuse) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  walk.makeDir("Documents");
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(QColor(30, 144, 255));
  for (int x = 0; x < 320; ++x)
    for (int y = 80; y < 120; ++y) picture.setPixelColor(x, y, QColor(255, 200, 0));
  const fs::path jpegA = walk.home() / "Documents" / "beach.jpg";
  const fs::path jpegB = walk.home() / "Documents" / "beach copy.jpg";
  ASSERT_TRUE(picture.save(QString::fromStdString(jpegA.string()), "JPG"));
  fs::copy_file(jpegA, jpegB);
  // The Similar scan's folder: the same picture twice.
  walk.makeDir("Desktop");
  ASSERT_TRUE(picture.save(QString::fromStdString((walk.home() / "Desktop" / "sea.jpg").string()), "JPG"));
  fs::copy_file(walk.home() / "Desktop" / "sea.jpg", walk.home() / "Desktop" / "sea again.jpg");
  for (const char* name : {"notes.txt", "notes copy.txt", "notes again.txt"})
    walk.writeFile(std::string("Documents/") + name, "the same words, three times");
  // A report kept three times, in folders that differ deep inside.
  const std::string reports = "projects/clients/reports/quarterly/";
  for (const std::string& folder :
       {"Documents/" + reports + "2023/final/", "Documents/" + reports + "2024/final/",
        "Documents/archive/" + reports + "2024/final/"})
    walk.writeFile(folder + "summary.pdf", "%PDF-1.4 the same report");
  // Two archives of one name, each kept twice: two groups of one title.
  for (const std::string year : {"2018", "2019"})
    for (const std::string folder : {"Documents/Photos/Archive/", "Documents/Backup/"})
      walk.writeFile(folder + year + "/Holiday Archive.zip", "PK the holiday of " + year);
  // What a later scan finds: pictures only.
  walk.makeDir("Pictures only");
  ASSERT_TRUE(picture.save(QString::fromStdString((walk.home() / "Pictures only" / "sky.png").string()), "PNG"));
  fs::copy_file(walk.home() / "Pictures only" / "sky.png", walk.home() / "Pictures only" / "sky copy.png");
  // Numbered pictures, each of its own look, each kept twice.
  const std::vector<QImage> looks = {
      lookOf([](int x, int) { return 255 - x * 255 / 319; }),
      lookOf([](int x, int) { return x < 160 ? 255 - x * 255 / 160 : (x - 160) * 255 / 160; }),
      lookOf([](int x, int y) { return y < 100 ? 255 - x * 255 / 319 : 128; })};
  for (size_t i = 0; i < looks.size(); ++i) {
    const std::string name = "IMG_20240501_100" + std::to_string(i + 1);
    const fs::path path = walk.home() / "Desktop" / (name + ".jpg");
    ASSERT_TRUE(looks[i].save(QString::fromStdString(path.string()), "JPG"));
    fs::create_directories(walk.home() / "Desktop" / "old");
    fs::copy_file(path, walk.home() / "Desktop" / "old" / (name + ".jpg"));
  }

  walk.launch();
  auto page = [&](int half, const char* name) {
    return walk.split()->childViewController(half)->childViewController(*model::PageTable::childIndex(name));
  };
  auto shows = [&](const std::string& name) {
    return walk.waitFor([&] { return walk.shownPages() == std::vector<std::string>{name, name}; },
                        std::chrono::seconds(60));
  };
  walk.clickSidebarRow(6);
  ASSERT_TRUE(shows("Duplicate Overview"));
  walk.shot("duplicate_01_overview");
  // The scan ring, still and full, as a scan shows it.
  auto* overview = qobject_cast<pages::TopOverviewPage*>(page(0, "Duplicate Overview"));
  ASSERT_NE(overview, nullptr);
  overview->startScan();
  overview->animationView()->setDurations(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  walk.pump();
  walk.shot("duplicate_01_ring");
  walk.window()->resize(walk.window()->minimumSize());
  walk.pump(std::chrono::milliseconds(200));
  walk.shot("duplicate_01_ring_smallest");
  overview->endScan();
  walk.pump(std::chrono::milliseconds(200));
  walk.shot("duplicate_01_overview_smallest");
  walk.window()->resize(1040, 720);
  walk.pump(std::chrono::milliseconds(200));
  walk.click(dynamic_cast<pages::BottomOverviewPage*>(page(1, "Duplicate Overview"))->scanBtn());
  ASSERT_TRUE(shows("Duplicate Detail"));
  auto* top = qobject_cast<pages::DuplicateTopDetailController*>(page(0, "Duplicate Detail"));
  auto* bar = qobject_cast<pages::DuplicateBottomDetailController*>(page(1, "Duplicate Detail"));
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bar, nullptr);
  walk.pump(std::chrono::milliseconds(2300));  // the chart's entry animation
  const auto& slices = top->chartPage()->allView()->slices();
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0].label, "image");
  EXPECT_EQ(slices[1].label, "other");  // the notes, the report and the archives
  walk.shot("duplicate_02_chart");

  // Images: the group of the two pictures, previewed.
  walk.click(top->kindButton(3));
  auto* kinds = top->kindPage();
  ASSERT_TRUE(walk.waitFor([&] {
    return kinds->isVisible() && !top->childSwitchController()->isAnimating() && !kinds->shownPreview().isNull();
  }));
  ASSERT_EQ(kinds->groupDD()->rowCount(), 1);
  ASSERT_EQ(kinds->detailDD()->rowCount(), 2);
  const QImage preview = kinds->shownPreview().toImage();
  EXPECT_GT(preview.width(), 64);
  EXPECT_EQ(preview.pixelColor(preview.width() / 2, preview.height() / 2).red() > 200, true);
  walk.shot("duplicate_03_images");

  // Select All of Images marks its group; on Other, where nothing is
  // selected, the box offers Select All; back on Images it offers Deselect
  // All, and a press clears the pictures again.
  expectBoxes(kinds, false, false);
  walk.click(kinds->selectCategoryBtn());
  expectBoxes(kinds, true, true);
  walk.shot("duplicate_03_images_selected");
  walk.click(top->kindButton(5));
  ASSERT_TRUE(walk.waitFor([&] { return DuplicateTabSwitchController::currentToKind == "Other"; }));
  walk.pump();
  expectBoxes(kinds, false, false);
  walk.shot("duplicate_03_other_nothing_selected");
  walk.click(top->kindButton(3));
  ASSERT_TRUE(walk.waitFor([&] { return DuplicateTabSwitchController::currentToKind == "Image"; }));
  walk.pump();
  expectBoxes(kinds, true, true);
  walk.click(kinds->selectCategoryBtn());
  expectBoxes(kinds, false, false);
  EXPECT_FALSE(bar->cleanBtn()->isEnabled());

  // One copy checked by its box.
  auto* outline = kinds->detailView();
  const QModelIndex first = kinds->detailDD()->index(0, 0);
  const std::string removed = kinds->detailDD()->nodeAt(first)->url.path();
  walk.click(outline->viewport(), pages::DetailCellView::layoutOf(outline->visualRect(first)).check.center());
  EXPECT_EQ(kinds->detailDD()->nodeAt(first)->checked, 1);
  EXPECT_TRUE(bar->selectItemNumberAndSizeLabel()->text().contains("/1 "));
  expectBoxes(kinds, false, false);
  walk.shot("duplicate_04_one_checked");
  // And the other by the copies' Select All: the group is selected whole.
  walk.click(kinds->selectDetailBtn());
  expectBoxes(kinds, true, true);
  EXPECT_TRUE(bar->selectItemNumberAndSizeLabel()->text().contains("/2 "));
  walk.shot("duplicate_04_both_checked");

  // Clean, confirmed on the real alert.
  walk.answerNextAlert(0, "duplicate_05_confirmation");
  walk.click(bar->cleanBtn());
  ASSERT_TRUE(shows("cleanDoneView"));
  walk.shot("duplicate_06_clean_done");
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_FALSE(fs::exists(jpegA) || fs::exists(jpegB));
  EXPECT_EQ(fs::exists(walk.home() / "Documents" / "notes.txt"), true);

  // Back to the results: the pictures' group went with its copies; the page
  // shows Other, the first kind that still has groups, nothing selected.
  walk.click(qobject_cast<pages::RightBottomCleanDoneViewController*>(page(1, "cleanDoneView"))->backBtn());
  ASSERT_TRUE(shows("Duplicate Detail"));
  walk.pump();
  EXPECT_EQ(top->currentBtn(), top->kindButton(5));
  EXPECT_EQ(DuplicateTabSwitchController::currentToKind, "Other");
  EXPECT_TRUE(kinds->isVisible());
  EXPECT_EQ(kinds->groupDD()->rowCount(), 4);
  expectBoxes(kinds, false, false);
  walk.shot("duplicate_07_back");
  walk.click(top->kindButton(0));
  ASSERT_TRUE(walk.waitFor([&] { return !top->childSwitchController()->isAnimating(); }));
  walk.answerNextAlert(0, "duplicate_08_images_refused");
  walk.click(top->kindButton(3));
  walk.pump();
  EXPECT_TRUE(fs::exists(fs::path(SWEEPORA_WALK_ARTIFACT_DIR) / "duplicate_08_images_refused.png"));
  EXPECT_EQ(top->currentBtn(), top->kindButton(0));
  walk.shot("duplicate_09_after_refusal");

  // Similar: its scan, its group of the two pictures and their preview.
  walk.clickSidebarRow(7);
  ASSERT_TRUE(shows("Similar Overview"));
  walk.click(dynamic_cast<pages::BottomOverviewPage*>(page(1, "Similar Overview"))->scanBtn());
  ASSERT_TRUE(shows("Similar Detail"));
  auto* similar = qobject_cast<pages::SimilarTopDetailController*>(page(0, "Similar Detail"));
  ASSERT_NE(similar, nullptr);
  ASSERT_TRUE(walk.waitFor([&] { return !similar->shownPreview().isNull(); }));
  EXPECT_EQ(similar->detailDD()->rowCount(), 2);
  walk.shot("duplicate_10_similar");

  // At 1040 x 720 every Similar group and every picture of one reads apart.
  ASSERT_EQ(walk.window()->size(), QSize(1040, 720));
  ASSERT_EQ(similar->groupDD()->rowCount(), 4) << "the sea and three numbered pictures";
  expectGroupsApart(similar);
  for (int row = 0; row < similar->groupDD()->rowCount(); ++row) {
    walk.clickItem(similar->categoryView(), similar->groupDD()->index(row, 0));
    expectCopiesApart(similar, similar->currentGroup()->title);
    if (row == 0) walk.shot("duplicate_10_similar_groups");
  }

  // The Duplicate copies of the notes, the report and the archives, under
  // Other.
  walk.clickSidebarRow(6);
  ASSERT_TRUE(shows("Duplicate Detail"));
  walk.click(top->kindButton(5));
  ASSERT_TRUE(walk.waitFor([&] { return kinds->isVisible() && !top->childSwitchController()->isAnimating(); }));
  ASSERT_EQ(kinds->groupDD()->rowCount(), 4);
  expectGroupsApart(kinds);
  for (int row = 0; row < kinds->groupDD()->rowCount(); ++row) {
    walk.clickItem(kinds->categoryView(), kinds->groupDD()->index(row, 0));
    expectCopiesApart(kinds, kinds->currentGroup()->title);
    walk.shot("duplicate_10_other_group_" + std::to_string(row));
  }
  // And at the smallest window.
  walk.window()->resize(walk.window()->minimumSize());
  walk.pump(std::chrono::milliseconds(200));
  ASSERT_EQ(walk.window()->size(), QSize(900, 600));
  expectGroupsApart(kinds);
  expectCopiesApart(kinds, kinds->currentGroup()->title);
  walk.shot("duplicate_10_other_smallest");
  walk.window()->resize(1040, 720);
  walk.pump(std::chrono::milliseconds(200));

  // The Configure window: the settings sheet over the language choice.
  std::unique_ptr<QDialog> configure(pages::productPages().configureWindow());
  configure->show();
  walk.pump();
  walk.shot("duplicate_11_configure", configure.get());
  configure->close();

  // A new scan that finds pictures only, from Other: the page opens Images
  // on the new group, nothing selected.
  ASSERT_EQ(top->currentBtn(), top->kindButton(5));
  duplicates::DuplicateService::setPath((walk.home() / "Pictures only").string());
  walk.click(bar->reScanBtn());
  ASSERT_TRUE(shows("Duplicate Detail"));
  ASSERT_TRUE(walk.waitFor([&] { return !kinds->shownPreview().isNull(); }));
  walk.pump();
  EXPECT_EQ(top->currentBtn(), top->kindButton(3));
  EXPECT_EQ(DuplicateTabSwitchController::currentToKind, "Image");
  ASSERT_EQ(kinds->groupDD()->rowCount(), 1);
  EXPECT_EQ(kinds->currentGroup()->files.size(), 2u);
  EXPECT_FALSE(kinds->emptyNote()->isVisible());
  expectBoxes(kinds, false, false);
  walk.shot("duplicate_12_new_scan_images");

  // A scan of an empty folder says there is nothing to show, on the chart
  // (no kind has groups); the Similar page likewise.
  walk.makeDir("Nothing here");
  duplicates::DuplicateService::setPath((walk.home() / "Nothing here").string());
  duplicates::SimilarService::setPath((walk.home() / "Nothing here").string());
  walk.click(bar->reScanBtn());
  ASSERT_TRUE(shows("Duplicate Detail"));
  walk.pump();
  EXPECT_EQ(top->currentBtn(), top->kindButton(0));
  EXPECT_TRUE(top->chartPage()->emptyNote()->isVisible());
  EXPECT_FALSE(bar->cleanBtn()->isEnabled());
  walk.shot("duplicate_13_empty_chart");
  walk.clickSidebarRow(7);
  ASSERT_TRUE(shows("Similar Detail"));
  walk.click(qobject_cast<pages::SimilarBottomDetailController*>(page(1, "Similar Detail"))->reScanBtn());
  ASSERT_TRUE(shows("Similar Detail"));
  walk.pump();
  EXPECT_TRUE(similar->emptyNote()->isVisible());
  walk.shot("duplicate_14_empty_similar");
}

}  // namespace
