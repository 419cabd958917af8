// The Duplicate result pages end to end on a real X server with the real
// engines and a real clean: two copies of a picture and three of a text file
// in Documents; Scan, the chart with its "image" slice, Images with the
// picture previewed, one copy checked and cleaned after the real
// confirmation, the clean-done pages, Back, and Images refused once its
// group is gone. A screenshot per step.
#include "pages/product_pages.h"
#include <filesystem>
#include <fstream>

#include <QDialog>
#include <QImage>
#include <QLabel>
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
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "pages/modules/duplicate/group_dd.h"
#include "pages/modules/duplicate/kind_chart_view.h"
#include "pages/modules/duplicate/similar_top_detail_controller.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages_support/xvfb_walk.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"

namespace {

namespace fs = std::filesystem;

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
  EXPECT_EQ(slices[1].label, "other");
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

  // One copy checked by its box.
  auto* outline = kinds->detailView();
  const QModelIndex first = kinds->detailDD()->index(0, 0);
  const std::string removed = kinds->detailDD()->nodeAt(first)->url.path();
  walk.click(outline->viewport(), pages::DetailCellView::layoutOf(outline->visualRect(first)).check.center());
  EXPECT_EQ(kinds->detailDD()->nodeAt(first)->checked, 1);
  EXPECT_TRUE(bar->selectItemNumberAndSizeLabel()->text().contains("/1 "));
  walk.shot("duplicate_04_one_checked");

  // Clean, confirmed on the real alert.
  walk.answerNextAlert(0, "duplicate_05_confirmation");
  walk.click(bar->cleanBtn());
  ASSERT_TRUE(shows("cleanDoneView"));
  walk.shot("duplicate_06_clean_done");
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_EQ(fs::exists(jpegA) + fs::exists(jpegB), 1);
  EXPECT_EQ(fs::exists(walk.home() / "Documents" / "notes.txt"), true);

  // Back to the results: the pictures' group went with the copy.
  walk.click(qobject_cast<pages::RightBottomCleanDoneViewController*>(page(1, "cleanDoneView"))->backBtn());
  ASSERT_TRUE(shows("Duplicate Detail"));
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

  // The Configure window: the settings sheet over the language choice.
  std::unique_ptr<QDialog> configure(pages::productPages().configureWindow());
  configure->show();
  walk.pump();
  walk.shot("duplicate_11_configure", configure.get());
  configure->close();
}

}  // namespace
