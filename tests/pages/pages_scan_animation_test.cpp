// The scan ring: rings pile up until reset, move only while shown, and take
// the edition's colour.
#include <QLabel>

#include <gtest/gtest.h>

#include "pages/framework/right_top_view_controller.h"
#include "pages_support/fixture_bundle.h"
#include "pages/framework/scan_animation_view.h"
#include "settings/widgets/ui_util.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

class PagesScanAnimation : public PagesTest {};

TEST_F(PagesScanAnimation, RingsPileUpUntilResetAndMoveOnlyWhileShown) {
  pages::ScanAnimationView ring;
  EXPECT_EQ(ring.sizeHint(), QSize(146, 146));
  ring.reset();
  EXPECT_EQ(ring.ringCount(), 0);
  ring.loading();
  ring.loading();
  EXPECT_EQ(ring.ringCount(), 2);
  EXPECT_FALSE(ring.isAnimating()) << "hidden: no timer";
  ring.show();
  EXPECT_TRUE(ring.isAnimating());
  ring.hide();
  EXPECT_FALSE(ring.isAnimating());
  EXPECT_EQ(ring.ringCount(), 2) << "hiding keeps the rings";
  ring.show();
  ring.reset();
  EXPECT_EQ(ring.ringCount(), 0);
  EXPECT_FALSE(ring.isAnimating());
  ring.setDurations(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  ring.loading();
  EXPECT_FALSE(ring.isAnimating()) << "no motion asked for";
  ring.grab();  // a still ring paints
}

TEST_F(PagesScanAnimation, TopPageSwapsPictureAndRing) {
  pages::RightTopViewController page;
  QLabel picture(&page);
  auto* ring = new pages::ScanAnimationView(&page);
  page.show();
  page.viewChangeInScan(ring, &picture);
  EXPECT_TRUE(picture.isHidden());
  EXPECT_TRUE(ring->isVisible());
  EXPECT_EQ(ring->ringCount(), 1);
  page.viewChangeInScanDone(ring, &picture);
  EXPECT_FALSE(picture.isHidden());
  EXPECT_TRUE(ring->isHidden());
  EXPECT_EQ(ring->ringCount(), 0);
  QLabel percent;
  page.percentChangeInScan(0.257, &percent, kJunk);
  EXPECT_EQ(percent.text(), "26%");
}

TEST_F(PagesScanAnimation, ModuleTextsWithPictureOrRing) {
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/fr.lproj"));
  pages::RightTopViewController page;
  QLabel title, description, picture;
  page.updateWillApperaView(&title, &description, &picture, "Junk File");
  const QString titleText = title.text();
  EXPECT_FALSE(titleText.isEmpty());
  EXPECT_NE(titleText, "Junk File") << "translated";
  EXPECT_FALSE(picture.pixmap().isNull());
  page.updateWillApperaViewInScanning(&title, &description, &picture, "Junk File");
  EXPECT_EQ(title.text(), titleText);
  EXPECT_TRUE(picture.pixmap().isNull());
}

TEST_F(PagesScanAnimation, OstranaStrokesInItsHeaderColour) {
  pages::ScanAnimationView ring;
  EXPECT_EQ(ring.strokeColor(), QColor(255, 149, 0));

  pagetest::FixtureBundle ostrana("Ostrana");
  ASSERT_EQ(model::AppModuleService::fileName(), "Ostrana");
  EXPECT_EQ(ring.strokeColor(), settings::UIUtil::themeColor("module_header_font"));
  EXPECT_NE(ring.strokeColor(), QColor(255, 149, 0));
}

}  // namespace
}  // namespace pagestest
