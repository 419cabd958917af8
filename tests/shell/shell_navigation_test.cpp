// The right split: page names to the children of both halves, the per-module
// Overview/Detail memory, the clean-done hand-over and way back, and what an
// unknown page name does (nothing).
#include <QTest>

#include "model/module_index.h"
#include "shell/controller_walks.h"
#include "shell_fixture.h"

namespace {

using model::PageTable;
using shell::RightSplitController;
using shell::TransitionOption;

class NavigationTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    app_ = launch();
    split_ = splitOf(*app_);
  }

  // Both halves on `page`, as the split and the halves themselves say.
  void expectOn(const std::string& page) {
    EXPECT_EQ(split_->currentRightTopController(), page);
    EXPECT_EQ(split_->currentRightBottomController(), page);
    for (shell::TabSwitchController* half :
         {static_cast<shell::TabSwitchController*>(split_->rightTopController()),
          static_cast<shell::TabSwitchController*>(split_->rightBottomController())}) {
      EXPECT_EQ(PageTable::pageName(half->shownIndex()), page);
      // Stand-ins and real pages alike are named after their page.
      shell::ViewController* shown = half->shownPage();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->objectName().toStdString(), page);
      EXPECT_TRUE(shown->isVisible());
    }
  }
  TransitionOption lastOption() const { return split_->rightBottomController()->lastTransition()->option; }

  std::unique_ptr<shell::Application> app_;
  RightSplitController* split_ = nullptr;
};

TEST_F(NavigationTest, StartsOnSystemStatusOverviewWithEveryModuleOnItsOverview) {
  expectOn("System Status Overview");
  EXPECT_EQ(split_->rightTopController()->pageCount(), PageTable::kPageCount);
  EXPECT_EQ(split_->rightBottomController()->pageCount(), PageTable::kPageCount);
  RightSplitController::StatusDict expected;
  for (const auto& module : model::module_index::kModules) expected[std::string(module.name)] = 0;
  EXPECT_EQ(RightSplitController::viewStatusDict(), expected);
  EXPECT_EQ(split_->horizontalSplitView()->dividerThickness(), 0);
  EXPECT_EQ(split_->horizontalSplitView()->handleWidth(), 0);
}

TEST_F(NavigationTest, EveryPageNameMovesBothHalvesAndRecordsTheModulesPageKind) {
  auto* bottom = split_->rightBottomController();
  for (const auto& module : model::module_index::kModules) {
    const std::string name(module.name);
    bottom->transitionDetailOrOverview(PageTable::detailPageName(name), TransitionOption::slideLeft);
    expectOn(PageTable::detailPageName(name));
    EXPECT_EQ(lastOption(), TransitionOption::slideLeft);
    EXPECT_EQ(RightSplitController::viewStatusDict().at(name), 1) << name;

    bottom->transitionDetailOrOverview(PageTable::overviewPageName(name), TransitionOption::slideRight);
    expectOn(PageTable::overviewPageName(name));
    EXPECT_EQ(lastOption(), TransitionOption::slideRight);
    EXPECT_EQ(RightSplitController::viewStatusDict().at(name), 0) << name;
  }
}

// Detail pages are lists above a bar: the bar keeps a fixed height and the
// lists take the rest; Overview pages split the height 2:3.
TEST_F(NavigationTest, DetailPagesGiveTheListsTheHeightTheBarLeaves) {
  shell::SplitView* halves = split_->horizontalSplitView();
  ASSERT_GT(halves->height(), 400);
  const int total = halves->sizes().at(0) + halves->sizes().at(1);

  split_->rightBottomViewTransitionRightTopAndBottomView("Duplicate Detail", TransitionOption::slideLeft);
  EXPECT_EQ(halves->sizes().at(1), 150);
  EXPECT_EQ(halves->sizes().at(0), total - 150);

  split_->rightBottomViewTransitionRightTopAndBottomView("Duplicate Overview", TransitionOption::slideRight);
  EXPECT_NEAR(halves->sizes().at(1), total * 3 / 5, 1);
}

TEST_F(NavigationTest, CleanDoneHandsTheModuleOverAndReturnsToItsRememberedPage) {
  split_->rightBottomViewTransitionRightTopAndBottomView("Junk File Detail", TransitionOption::slideLeft);

  split_->cleanDoneViewTransition(true, 2, 1048576, 3);
  expectOn("cleanDoneView");
  EXPECT_EQ(split_->rightTopController()->shownIndex(), 20);
  EXPECT_EQ(split_->rightTopController()->lastTransition()->option, TransitionOption::slideLeft);
  EXPECT_EQ(lastOption(), TransitionOption::slideLeft);
  EXPECT_EQ(shell::CleanDoneHandOver::moduleIndex, 2);
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 1048576);
  EXPECT_EQ(RightSplitController::viewStatusDict().at("Junk File"), 1);

  split_->cleanDoneViewTransition(false, shell::CleanDoneHandOver::moduleIndex, 0, 0);
  expectOn("Junk File Detail");
  EXPECT_EQ(lastOption(), TransitionOption::slideRight);
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 1048576);  // the way back resets nothing

  // A second clean, of Clutter from its Overview, replaces the hand-over.
  split_->rightBottomViewTransitionRightTopAndBottomView("Clutter Overview", TransitionOption::slideLeft);
  split_->cleanDoneViewTransition(true, 3, 512, 1);
  EXPECT_EQ(shell::CleanDoneHandOver::moduleIndex, 3);
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 512);
  split_->cleanDoneViewTransition(false, 3, 0, 0);
  expectOn("Clutter Overview");
}

TEST_F(NavigationTest, UnknownPageNamesChangeNothing) {
  split_->rightBottomViewTransitionRightTopAndBottomView("Junk File Detail", TransitionOption::slideLeft);
  const auto status = RightSplitController::viewStatusDict();
  for (const char* name : {"", "None Overview", "None Detail", "junk file overview", "Junk File"}) {
    split_->rightBottomViewTransitionRightTopAndBottomView(name, TransitionOption::slideLeft);
    split_->leftViewTransitionRightTopAndBottomView(name, TransitionOption::slideUp, TransitionOption::slideLeft);
    split_->rightTopController()->rootTransitionChildren("Junk File Detail", name, TransitionOption::slideUp);
  }
  split_->cleanDoneViewTransition(false, 5, 0, 0);  // a header row: "None Overview"
  expectOn("Junk File Detail");
  EXPECT_EQ(lastOption(), TransitionOption::slideLeft);
  EXPECT_EQ(RightSplitController::viewStatusDict(), status);
}

TEST(NavigationWithoutBottomHalf, TheTopHalfStillMovesAndBothNamesFollow) {
  settingstest::ensureQtApp();
  shelltest::ShellTest::resetStaticsForTesting();
  RightSplitController split;
  auto* top = new shell::RightTopTabSwitchController();
  for (int64_t i = 0; i < PageTable::kPageCount; ++i) top->addPage(new shell::ViewController());
  split.addHalf(top);
  split.addChildViewController(new shell::ViewController(&split));  // not a bottom tab controller
  split.viewWillAppear();
  ASSERT_EQ(split.rightBottomController(), nullptr);

  split.rightBottomViewTransitionRightTopAndBottomView("Privacy Detail", TransitionOption::slideLeft);
  EXPECT_EQ(top->shownIndex(), 19);
  EXPECT_EQ(split.currentRightTopController(), "Privacy Detail");
  EXPECT_EQ(split.currentRightBottomController(), "Privacy Detail");
  EXPECT_EQ(RightSplitController::viewStatusDict().at("Privacy"), 1);
  shelltest::ShellTest::resetStaticsForTesting();
}

TEST(NavigationWithoutBottomHalf, ABottomHalfOutsideASplitMovesNothing) {
  settingstest::ensureQtApp();
  shell::RightBottomTabSwitchController bottom;
  for (int64_t i = 0; i < PageTable::kPageCount; ++i) bottom.addPage(new shell::ViewController());
  bottom.transitionDetailOrOverview("Junk File Detail", TransitionOption::slideLeft);
  EXPECT_EQ(bottom.shownIndex(), 0);
}

}  // namespace

namespace {

TEST_F(NavigationTest, PagesFindTheOtherHalfAndTheSidebarByWalkingTheTree) {
  auto* top = split_->rightTopController();
  auto* bottom = split_->rightBottomController();
  auto* sidebar = sidebarOf(*app_);
  for (int64_t i = 0; i < PageTable::kPageCount; ++i) {
    const std::string name = *PageTable::pageName(i);
    shell::ViewController* topPage = top->childViewController(i);
    shell::ViewController* bottomPage = bottom->childViewController(i);
    EXPECT_EQ(shell::bottomHalfOfTopPage(*topPage), bottom);
    EXPECT_EQ(shell::topHalfOfBottomPage(*bottomPage), top);
    EXPECT_EQ(shell::sidebarOfBottomPage(*bottomPage), sidebar);
    EXPECT_EQ(shell::leftNodeOfTopPage(*topPage), rootOf(*app_)->childViewController(0));
    EXPECT_EQ(shell::counterpartOfPage(*topPage, true, name), bottomPage);
    EXPECT_EQ(shell::counterpartOfPage(*bottomPage, false, name), topPage);
  }
  // Walks from a half or from outside the tree find nothing.
  shell::ViewController stray;
  EXPECT_EQ(shell::bottomHalfOfTopPage(stray), nullptr);
  EXPECT_EQ(shell::sidebarOfBottomPage(stray), nullptr);
  EXPECT_EQ(shell::counterpartOfPage(stray, true, "Junk File Overview"), nullptr);
  EXPECT_EQ(shell::sidebarOfBottomPage(*top), nullptr);
  EXPECT_EQ(shell::bottomHalfOfTopPage(*bottom->childViewController(0)), nullptr);  // a bottom page as a top one
}

}  // namespace
