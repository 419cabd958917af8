// The popover's processor, disk and battery graphs drawn into images.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "pages/status/battery_view.h"
#include "pages/status/cpu_view.h"
#include "pages/status/disk_view.h"
#include "pages/status/status_view_controller.h"
#include "pages_support/page_fixture.h"
#include "settings/widgets/ui_util.h"

namespace {

using namespace pages::status;
using metrics::FileType;
using metrics::FileTypeName;

constexpr int kWidth = 660;
constexpr int kHeight = 100;

// A bar's pixel at fraction `f` of its width; the bar lies 120 points in,
// 520 points wide, its middle `barMiddle` points from the top.
QColor barPixel(const QImage& image, double f, int barMiddle) {
  return image.pixelColor(static_cast<int>(120 + f * 520), barMiddle);
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

QImage render(QWidget& graph) {
  graph.resize(kWidth, kHeight);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(Qt::white);
  graph.render(&image);
  if (const char* dump = std::getenv("SCANALL_DUMP")) image.save(QString(dump) + "/" + graph.objectName() + ".png");
  return image;
}

QColor fill(const char* key) { return settings::UIUtil::themeColor(key); }

// The theme's fills are translucent: a segment shows over the empty bar,
// which shows over the view's background (read right of the bar).
QColor over(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  auto mix = [a](double t, double b) { return static_cast<int>(std::lround(255 * (a * t + (1 - a) * b))); };
  return QColor(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()), mix(top.blueF(), bottom.blueF()));
}
QColor segment(const QImage& image, const char* emptyFill, const char* segmentFill, int barMiddle) {
  const QColor background = image.pixelColor(kWidth - 5, barMiddle);
  const QColor bar = over(fill(emptyFill), background);
  return segmentFill ? over(fill(segmentFill), bar) : bar;
}

// The fixture sets BatteryView::batteryIsOpen back to true at both ends.
class ScanAllGraphs : public pagetest::PageFixture {};

TEST_F(ScanAllGraphs, ProcessorBarShowsTheFourSharesInOrder) {
  // The second paint comes before the next tick: it keeps the shares.
  std::vector<metrics::System::CPUUsage> samples = {{.system = 25, .user = 25, .idle = 40, .nice = 10, .total = 80},
                                                    {}};
  CPUView graph(nullptr, [&] {
    auto sample = samples.front();
    if (samples.size() > 1) samples.erase(samples.begin());
    return sample;
  });
  render(graph);
  const QImage image = render(graph);
  auto cpu = [&](const char* key) { return segment(image, "cpu_idle_fill_color", key, 30); };
  EXPECT_TRUE(near(barPixel(image, 0.12, 30), cpu("cpu_system_fill_color")));
  EXPECT_TRUE(near(barPixel(image, 0.37, 30), cpu("cpu_user_fill_color")));
  EXPECT_TRUE(near(barPixel(image, 0.70, 30), cpu("cpu_idle_fill_color")));
  EXPECT_TRUE(near(barPixel(image, 0.95, 30), cpu("cpu_nice_fill_color")));
}

// One sampler per view: the second paint shows the ticks since the first.
TEST_F(ScanAllGraphs, ProcessorSharesAreLiveNotSinceBoot) {
  const auto stat = root() / "proc/stat";
  std::filesystem::create_directories(stat.parent_path());
  std::ofstream(stat) << "cpu  1000 0 1000 8000 0 0 0 0 0 0\n";
  CPUView graph;
  QImage image = render(graph);
  EXPECT_TRUE(near(barPixel(image, 0.8, 30), segment(image, "cpu_idle_fill_color", "cpu_idle_fill_color", 30)));
  std::ofstream(stat, std::ios::trunc) << "cpu  5000 0 1000 8000 0 0 0 0 0 0\n";  // only user time since
  image = render(graph);
  EXPECT_TRUE(near(barPixel(image, 0.8, 30), segment(image, "cpu_idle_fill_color", "cpu_user_fill_color", 30)));
}

// A volume whose distribution the test sets.
class FixedVolume : public metrics::VolumeInfo {
 public:
  explicit FixedVolume(std::optional<std::vector<FileType>> distribution)
      : VolumeInfo({.mountPoint = "/", .name = "/", .device = "/dev/test", .fileSystem = "ext4"},
                   [](const std::string&) {
                     return platform::host::Reading<platform::host::VolumeSpace>{{1'000'000'000, 500'000'000}, 0};
                   }),
        distribution_(std::move(distribution)) {}
  std::optional<std::vector<FileType>> getDistribution() override { return distribution_; }

 private:
  std::optional<std::vector<FileType>> distribution_;
};

TEST_F(ScanAllGraphs, DiskBarPutsTheFreeSpaceLast) {
  auto volume = std::make_shared<FixedVolume>(std::vector<FileType>{{FileTypeName::Calculating, 300, 0.3},
                                                                    {FileTypeName::Available, 500, 0.5},
                                                                    {FileTypeName::Apps, 200, 0.2}});
  DiskView graph(nullptr, volume);
  const QImage image = render(graph);
  auto disk = [&](const char* key) { return segment(image, "disk_available_fill_color", key, 50); };
  EXPECT_TRUE(near(barPixel(image, 0.15, 50), disk("disk_other_fill_color")));
  EXPECT_TRUE(near(barPixel(image, 0.40, 50), disk("disk_apps_fill_color")));
  EXPECT_TRUE(near(barPixel(image, 0.75, 50), disk("disk_available_fill_color")));

  DiskView none(nullptr, std::make_shared<FixedVolume>(std::nullopt));
  const QImage empty = render(none);
  EXPECT_TRUE(near(barPixel(empty, 0.15, 50), segment(empty, "disk_available_fill_color", nullptr, 50)))
      << "the empty bar only";
}

TEST_F(ScanAllGraphs, BatteryBarFollowsTheLastReading) {
  BatterySnapshot snapshot{.found = true, .charge = 50, .current = 2500, .max = 5000, .cycles = 3, .minutes = 90};
  BatteryView graph(nullptr, [&] { return snapshot; });
  graph.resize(kWidth, kHeight);
  graph.redraw();
  ASSERT_TRUE(waitFor([&] { return graph.lastReading().has_value(); }));
  const QImage image = render(graph);
  EXPECT_TRUE(
      near(barPixel(image, 0.25, 30), segment(image, "battery_empty_fill_color", "battery_charged_fill_color", 30)));
  EXPECT_TRUE(near(barPixel(image, 0.75, 30), segment(image, "battery_empty_fill_color", nullptr, 30)));
}

TEST_F(ScanAllGraphs, WithoutABatteryLaterTicksAskNothing) {
  std::atomic<int> readings = 0;
  BatteryView graph(nullptr, [&] {
    ++readings;
    return BatterySnapshot{};
  });
  graph.redraw();
  ASSERT_TRUE(waitFor([] { return !BatteryView::batteryIsOpen; }));
  for (int tick = 0; tick < 3; ++tick) graph.redraw();
  settle(std::chrono::milliseconds(50));
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(graph.redrawCount(), 1);
  // Nothing drawn: the bar's place looks like the background beside it.
  const QImage image = render(graph);
  EXPECT_EQ(barPixel(image, 0.5, 30), image.pixelColor(kWidth - 5, 30));
  // That paint came from the platform: it looks again.
  ASSERT_TRUE(waitFor([&] { return readings == 2; }));
  settle(std::chrono::milliseconds(50));
  EXPECT_EQ(readings, 2) << "the reading's own outcome asks no more";
}

TEST_F(ScanAllGraphs, PopoverHoldsTheThreeGraphs) {
  StatusViewController page;
  EXPECT_NE(dynamic_cast<CPUView*>(page.cpuView), nullptr);
  EXPECT_NE(dynamic_cast<DiskView*>(page.dbView), nullptr);
  EXPECT_NE(dynamic_cast<BatteryView*>(page.batteryView), nullptr);
}

}  // namespace
