// The shell's small parts: the selection row view, the slide of a tab
// switch, the monitor that closes the popover and the window's kept place.
#include <QImage>
#include <QPainter>

#include "shell/custom_highline_row_view.h"
#include "shell/event_monitor.h"
#include "platform/resources/user_defaults.h"
#include "shell/tab_switch_controller.h"
#include "shell/window_geometry.h"
#include "shell_fixture.h"

namespace {

QColor pixel(QWidget& widget, QPoint at = {5, 5}) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, {}, {}, QWidget::DrawChildren);
  return image.pixelColor(at);
}

TEST(CustomHighlineRowView, FillsASelectedRowWithItsColourAndLeavesOthersClear) {
  settingstest::ensureQtApp();
  shell::CustomHighlineRowView row;
  row.resize(40, 20);
  EXPECT_EQ(pixel(row).alpha(), 0);

  row.setSelected(true);
  EXPECT_EQ(pixel(row), QColor(Qt::white));  // no colour set yet
  row.setTableSelectColor(QColor(51, 65, 85));
  EXPECT_EQ(pixel(row, {39, 19}), QColor(51, 65, 85));

  row.setSelected(false);
  EXPECT_EQ(pixel(row).alpha(), 0);
  EXPECT_TRUE(row.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(CustomHighlineRowView, DrawReplacesWhatIsUnderASelectedRowOnly) {
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(200, 0, 0));
  {
    QPainter painter(&image);
    shell::CustomHighlineRowView::draw(painter, QRect(0, 0, 10, 5), true, QColor(0, 0, 255, 128));
    shell::CustomHighlineRowView::draw(painter, QRect(0, 5, 10, 5), false, QColor(0, 0, 255, 128));
  }
  EXPECT_EQ(image.pixelColor(2, 2).red(), 0);    // replaced, not blended
  EXPECT_EQ(image.pixelColor(2, 7), QColor(200, 0, 0));
}

class SlideTest : public shelltest::ShellTest {};

TEST_F(SlideTest, TheNewPageSlidesInAndTheOldOneIsHiddenAtTheEnd) {
  shell::TabSwitchController::setAnimationDuration(40);
  shell::TabSwitchController half;
  half.resize(300, 200);
  std::vector<shell::ViewController*> pages;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(new shell::ViewController());
    half.addPage(pages.back());
  }
  half.show();

  ASSERT_TRUE(half.transition(0, 2, shell::TransitionOption::slideLeft));
  EXPECT_EQ(half.shownIndex(), 2);
  EXPECT_TRUE(half.isAnimating());
  EXPECT_TRUE(pages[0]->isVisible());  // still sliding out
  EXPECT_GT(pages[2]->x(), 0);         // enters from the right

  // A second switch settles the first before it starts.
  ASSERT_TRUE(half.transition(2, 1, shell::TransitionOption::slideDown));
  EXPECT_FALSE(pages[0]->isVisible());
  EXPECT_LT(pages[1]->y(), 0);  // enters from the top
  ASSERT_TRUE(waitFor([&] { return !half.isAnimating(); }));
  EXPECT_EQ(pages[1]->pos(), QPoint(0, 0));
  EXPECT_FALSE(pages[2]->isVisible());
  EXPECT_TRUE(pages[1]->isVisible());

  EXPECT_FALSE(half.transition(1, 3, shell::TransitionOption::slideUp));
  EXPECT_FALSE(half.transition(-1, 0, shell::TransitionOption::slideUp));
  EXPECT_EQ(half.shownIndex(), 1);
}

class MonitorTest : public shelltest::ShellTest {
 protected:
  void leaveApplication() { emit app_->applicationStateChanged(Qt::ApplicationInactive); }
  int calls_ = 0;
};

TEST_F(MonitorTest, CallsItsHandlerOnlyWhileRunning) {
  {
    shell::EventMonitor monitor([this] { ++calls_; });
    monitor.stop();  // never started: nothing
    leaveApplication();
    EXPECT_EQ(calls_, 0);

    monitor.start();
    monitor.start();  // running already: still one handler
    leaveApplication();
    emit app_->applicationStateChanged(Qt::ApplicationActive);  // coming back is no reason
    EXPECT_EQ(calls_, 1);

    monitor.stop();
    monitor.stop();
    leaveApplication();
    EXPECT_EQ(calls_, 1);

    monitor.start();
    leaveApplication();
    EXPECT_EQ(calls_, 2);
  }
  leaveApplication();  // destroyed while running
  EXPECT_EQ(calls_, 2);
}

}  // namespace

namespace {

// The window's place and size outlast the run: the next window takes them up.
class WindowGeometryTest : public shelltest::ShellTest {};

TEST_F(WindowGeometryTest, TheNextRunOpensWhereTheLastOneClosed) {
  QSize first;
  {
    QWidget window;
    window.resize(1040, 720);
    shell::keepWindowGeometry(window);
    EXPECT_EQ(window.size(), QSize(1040, 720)) << "nothing saved yet: the first size";
    window.show();
    window.resize(1210, 777);
    window.close();
    first = window.size();
  }
  EXPECT_TRUE(platform::UserDefaults::standard().object(shell::kWindowGeometryKey).has_value());

  QWidget next;
  next.resize(1040, 720);
  shell::keepWindowGeometry(next);
  EXPECT_EQ(next.size(), first);

  // A saved value that is not a geometry is ignored.
  platform::UserDefaults::standard().set(shell::kWindowGeometryKey, platform::plist::Data{1, 2, 3});
  QWidget damaged;
  damaged.resize(1040, 720);
  shell::keepWindowGeometry(damaged);
  EXPECT_EQ(damaged.size(), QSize(1040, 720));
}

}  // namespace
