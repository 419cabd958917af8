// viewDidDisappear: once for every way a shown page stops being shown, and
// not for a minimise by the window system.
#include <QCoreApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "shell/popover.h"
#include "shell/tab_switch_controller.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

class CountingPage : public shell::ViewController {
 public:
  void viewWillAppear() override { ++appeared; }
  void viewDidDisappear() override { ++disappeared; }
  int appeared = 0;
  int disappeared = 0;
};

class PagesLifeCycle : public PagesTest {
 protected:
  PagesLifeCycle() {
    half_ = new shell::TabSwitchController(&window_);
    half_->addPage(first_ = new CountingPage);
    half_->addPage(second_ = new CountingPage);
    window_.setCentralWidget(half_);
    window_.resize(400, 300);
    window_.show();
  }
  QMainWindow window_;
  shell::TabSwitchController* half_;
  CountingPage* first_;
  CountingPage* second_;
};

TEST_F(PagesLifeCycle, SwitchingTheHalfEndsTheOldPage) {
  ASSERT_EQ(first_->appeared, 1);
  half_->transition(0, 1, shell::TransitionOption::none);
  EXPECT_EQ(first_->disappeared, 1);
  EXPECT_EQ(second_->disappeared, 0);
  EXPECT_EQ(second_->appeared, 1);
}

TEST_F(PagesLifeCycle, SlidingOutEndsThePageWhenTheSlideEnds) {
  shell::TabSwitchController::setAnimationDuration(60);
  half_->transition(0, 1, shell::TransitionOption::slideLeft);
  EXPECT_EQ(first_->disappeared, 0) << "still on screen while it slides";
  ASSERT_TRUE(waitFor([&] { return !half_->isAnimating(); }));
  EXPECT_EQ(first_->disappeared, 1);
}

TEST_F(PagesLifeCycle, HidingTheWindowEndsTheShownPageOnly) {
  window_.hide();
  EXPECT_EQ(first_->disappeared, 1);
  EXPECT_EQ(second_->disappeared, 0) << "a page never shown does not disappear";
  window_.show();
  EXPECT_EQ(first_->appeared, 2);
  window_.close();
  EXPECT_EQ(first_->disappeared, 2);
}

TEST_F(PagesLifeCycle, MinimisingIsNoDisappearance) {
  window_.setWindowState(Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_EQ(first_->disappeared, 0);
  window_.setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  EXPECT_EQ(first_->appeared, 1);
  window_.hide();
  EXPECT_EQ(first_->disappeared, 1) << "still counted as shown after the minimise";
}

TEST_F(PagesLifeCycle, ClosingThePopoverEndsItsPage) {
  shell::Popover popover;
  auto* page = new CountingPage;
  popover.setContentViewController(page);
  popover.showRelativeTo({});
  ASSERT_EQ(page->appeared, 1);
  popover.performClose(nullptr);
  EXPECT_EQ(page->disappeared, 1);
}

}  // namespace
}  // namespace pagestest
