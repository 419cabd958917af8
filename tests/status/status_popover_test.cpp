// The popover page, its memory graph and the gauge, offscreen.
#include <functional>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "pages/status/memory_view.h"
#include "pages/status/status_detail_memory_view.h"
#include "pages/status/status_view_controller.h"
#include "pages/status/system_status_cell_view.h"
#include "settings/widgets/ui_util.h"
#include "status_fixture.h"

namespace statustest {
namespace {

using namespace pages::status;
using ms = std::chrono::milliseconds;

class StatusPopoverTest : public StatusTest {};

TEST_F(StatusPopoverTest, TimersRedrawOnlyWhileOpen) {
  useHost("laptop");
  StatusViewController page(clock_);
  page.loadViewIfNeeded();
  page.show();
  ASSERT_TRUE(waitFor([&] { return page.liveTimerCount() == 4; }));
  clock_.advance(ms(4500));
  EXPECT_EQ(page.cpuView->redrawCount(), 2);
  EXPECT_EQ(page.memoryView->redrawCount(), 2);
  EXPECT_EQ(page.dbView->redrawCount(), 0);
  EXPECT_EQ(page.batteryView->redrawCount(), 0);
  page.hide();
  EXPECT_EQ(page.liveTimerCount(), 0u);
  // The gauge's own timer stops with the popover too.
  EXPECT_EQ(clock_.liveCount(), 0u);
  EXPECT_FALSE(page.rippleView->hasTimer());
  clock_.advance(ms(20000));
  EXPECT_EQ(page.cpuView->redrawCount(), 2);

  for (int i = 0; i < 3; ++i) {
    page.show();
    ASSERT_TRUE(waitFor([&] { return page.liveTimerCount() == 4; }));
    page.hide();
  }
  EXPECT_EQ(clock_.liveCount(), 0u);
  EXPECT_FALSE(page.memoryLable->text().isEmpty());
}

// Nothing of the page can be seen once the popover is closed or minimised:
// none of its timers runs then, the gauge's included. Back on screen, the
// page's four and the gauge's one run again, and only those.
TEST_F(StatusPopoverTest, NoTimerRunsWhileThePageCannotBeSeen) {
  useHost("laptop");
  StatusViewController page(clock_);
  page.loadViewIfNeeded();
  const struct {
    const char* name;
    std::function<void()> away;
    std::function<void()> back;
  } ways[] = {
      {"closed", [&] { page.hide(); }, [&] { page.show(); }},
      {"minimised", [&] { page.setWindowState(Qt::WindowMinimized); },
       [&] { page.setWindowState(Qt::WindowNoState); }},
  };
  page.show();
  ASSERT_TRUE(waitFor([&] { return page.liveTimerCount() == 4; }));
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    for (int round = 0; round < 2; ++round) {
      way.away();
      EXPECT_EQ(page.liveTimerCount(), 0u);
      EXPECT_FALSE(page.rippleView->hasTimer());
      EXPECT_EQ(clock_.liveCount(), 0u);
      way.back();
      ASSERT_TRUE(waitFor([&] { return page.liveTimerCount() == 4; }));
      EXPECT_TRUE(page.rippleView->hasTimer());
      EXPECT_EQ(clock_.liveCount(), 5u);
    }
  }
}

TEST_F(StatusPopoverTest, GaugeKeepsOneTimerAndTwoPathsAndItsLevelWithoutATotal) {
  metrics::System::MemoryUsage usage{.free = 4, .active = 6, .inactive = 2, .wired = 2, .compressed = 0};
  double total = 16;
  QWidget window;
  StatusDetailMemoryView gauge(&window, clock_, [&] { return usage; }, total);
  gauge.setFixedSize(120, 100);
  for (int i = 0; i < 3; ++i) {
    window.show();
    EXPECT_EQ(clock_.liveCount(), 1u);
    clock_.advance(ms(100));
    window.hide();
  }
  EXPECT_EQ(clock_.liveCount(), 0u);
  EXPECT_EQ(gauge.pathCount(), 2u);
  EXPECT_DOUBLE_EQ(gauge.waveWidth, 240);
  EXPECT_DOUBLE_EQ(gauge.waveHeights, 40);  // (6 + 0 + 2) / 16 = 50 % less 10
  EXPECT_EQ(gauge.currentColor(), gauge.waveShapeColor);
  const double offset = gauge.offset;
  clock_.advance(ms(300));  // closed: no tick
  EXPECT_DOUBLE_EQ(gauge.offset, offset);
  window.show();
  clock_.advance(ms(300));  // the waves carry on where they were
  EXPECT_DOUBLE_EQ(gauge.offset, offset + 15);

  usage.active = 15;  // 17 / 16 in use: red
  clock_.advance(ms(100));
  EXPECT_EQ(gauge.currentColor(), QColor(254, 67, 101));
  window.hide();
  StatusDetailMemoryView noTotal(&window, clock_, [&] { return usage; }, 0.0);
  noTotal.setFixedSize(100, 100);
  window.show();
  clock_.advance(ms(100));
  EXPECT_DOUBLE_EQ(noTotal.waveHeights, 30);  // the level it had
  for (const auto& [x, y] : noTotal.path()) EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST_F(StatusPopoverTest, MemoryGraphPaintsItsSegmentsAndLeavesTheRestFree) {
  const metrics::System::MemoryUsage usage{.free = 3.5, .active = 5.0, .inactive = 4.0, .wired = 2.5,
                                           .compressed = 0.75};
  MemoryView view(nullptr, [&] { return usage; }, 16.0);
  view.resize(300, 100);
  QImage image(300, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    view.drawMemoryBarGraph(&painter);
  }
  // The theme's fills are translucent: a segment is its fill over the Free
  // background bar over the white image.
  auto over = [](std::initializer_list<const char*> kinds) {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::white);
    QPainter painter(&pixel);
    for (const char* kind : kinds) painter.fillRect(0, 0, 1, 1, MemoryView::colorsForMemory(kind).fillColor);
    painter.end();
    return pixel.pixel(0, 0);
  };
  auto fill = [&](const char* kind) { return over({"Free", kind}); };
  auto square = [&](const char* kind) { return over({kind}); };
  // The bar spans y 20...40 in Qt's coordinates; probe its middle row.
  struct Probe {
    int x;
    const char* kind;
  } probes[] = {{132, "Wired"}, {170, "Active"}, {215, "Inactive"}, {238, "Compressed"}, {260, "Free"}};
  for (const auto& p : probes) EXPECT_EQ(image.pixel(p.x, 30), fill(p.kind)) << p.x << " " << p.kind;
  EXPECT_EQ(image.pixel(278, 30), square("Free"));  // past the clip's end: the background only
  // The legend squares sit under the bar: y 52...60.
  EXPECT_EQ(image.pixel(124, 56), square("Wired"));
  EXPECT_EQ(image.pixel(252, 56), square("Free"));
  // Unknown installed memory: no segment, the Free background only.
  MemoryView unknown(nullptr, [&] { return usage; }, 0.0);
  unknown.resize(300, 100);
  QImage blank(300, 100, QImage::Format_ARGB32);
  blank.fill(Qt::white);
  {
    QPainter painter(&blank);
    unknown.drawMemoryBarGraph(&painter);
  }
  EXPECT_EQ(blank.pixel(132, 30), square("Free"));
  EXPECT_EQ(blank.pixel(124, 56), square("Wired"));  // the legend stays
  // No painter: nothing drawn, nothing breaks.
  unknown.drawMemoryBarGraph(nullptr);
}

TEST_F(StatusPopoverTest, MemoryColoursFallBackToFree) {
  const auto free = MemoryView::colorsForMemory("Free");
  for (const char* other : {"free", "", "wired"}) {
    EXPECT_EQ(MemoryView::colorsForMemory(other).fillColor, free.fillColor) << other;
    EXPECT_EQ(MemoryView::colorsForMemory(other).strokeColor, free.strokeColor) << other;
  }
  EXPECT_EQ(MemoryView::colorsForMemory("Wired").fillColor, settings::UIUtil::themeColor("memory_wired_fill_color"));
}

TEST_F(StatusPopoverTest, CellReportsTheIndexSetLast) {
  SystemStatusCellView cell;
  cell.categoryReviewBtn->click();  // no callback: nothing happens
  std::vector<int64_t> pressed;
  cell.selectEvent = [&](int64_t index) { pressed.push_back(index); };
  cell.categoryReviewBtn->click();
  cell.moduleIndex = 11;
  cell.categoryReviewBtn->click();
  EXPECT_EQ(pressed, (std::vector<int64_t>{0, 11}));
}

}  // namespace
}  // namespace statustest
