// The popover graphs' and the overview's arithmetic, without widgets.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/status/battery_box.h"
#include "pages/status/chart_rows.h"
#include "pages/status/graph_geometry.h"
#include "pages/status/memory_figures.h"
#include "pages/status/wave_shape.h"

namespace pages::status {
namespace {

TEST(GraphGeometry, LaysOutTheWorkedExampleInBottomLeftCoordinates) {
  const GraphGeometry geometry(300, 100);
  EXPECT_EQ(geometry.categoryIcon(0), (GraphRect{20, 40, 60, 60}));
  EXPECT_EQ(geometry.categoryCaption(0), (GraphRect{20, 20, 60, 20}));
  const GraphRect bar = geometry.barChartRectangle(0);
  EXPECT_EQ(bar, (GraphRect{120, 60, 160, 20}));
  EXPECT_EQ(geometry.barChartLegendRectangle(0), (GraphRect{120, 20, 160, 20}));
  const double squares[] = {120, 152, 184, 216, 248};
  for (int index = 0; index < 5; ++index) {
    const auto slot = GraphGeometry::legendSlot(bar, index, 5);
    EXPECT_EQ(slot.square, (GraphRect{squares[index], 40, 8, 8})) << index;
    EXPECT_EQ(slot.textX, squares[index] + 13) << index;
    EXPECT_EQ(slot.textWidth, 14) << index;
  }
  // The one flip into Qt's top-left coordinates: the bar's top is 20 down.
  EXPECT_EQ(geometry.flipped(bar), (GraphRect{120, 20, 160, 20}));
  EXPECT_EQ(geometry.flipped(geometry.categoryIcon(0)), (GraphRect{20, 0, 60, 60}));
  EXPECT_EQ(GraphGeometry(300, 100).barChartRectangle(20).y, 40);
}

TEST(GraphGeometry, ClipAdvancesByTheRoundedDownShare) {
  const GraphRect bar{120, 60, 160, 20};
  GraphRect clip = bar;
  EXPECT_EQ(GraphGeometry::advanceClip(bar, clip, 0.25), (GraphRect{120, 60, 40, 20}));
  EXPECT_EQ(clip.x, 160);
  EXPECT_EQ(GraphGeometry::advanceClip(bar, clip, 0.5), (GraphRect{160, 60, 80, 20}));
  EXPECT_EQ(clip.x, 240);

  struct Case {
    const char* name;
    double share;
    double width;
  } cases[] = {{"fraction rounds down", 0.046875, 7}, {"zero", 0, 0}, {"whole bar", 1.0, 160},
               {"not a number", std::nan(""), 0}, {"infinite", INFINITY, 0}, {"negative", -0.5, 0}};
  for (const auto& c : cases) {
    GraphRect fresh = bar;
    EXPECT_EQ(GraphGeometry::advanceClip(bar, fresh, c.share).width, c.width) << c.name;
    EXPECT_EQ(fresh.x, 120 + c.width) << c.name;
  }
}

TEST(MemoryFigures, AmountsAndCaptions) {
  struct Case {
    double value;
    const char* text;
  } units[] = {{1.0, "1.00GB"}, {0.9999, "999MB"}, {0, "0MB"}, {0.75, "750MB"}, {0.1234, "123MB"}, {3.5, "3.50GB"}};
  for (const auto& c : units) EXPECT_EQ(memoryUnit(c.value), c.text) << c.value;
  EXPECT_EQ(memoryCaption(16.0), "16.0GB");
  EXPECT_EQ(memoryCaption(15.532958984375), "15.532958984375GB");
  EXPECT_EQ(memoryCaption(0), "0.0GB");
}

TEST(MemoryFigures, WorkedExampleSegmentsEndShortOfTheBar) {
  const auto kinds = memoryKinds(2.5, 5.0, 4.0, 0.75, 3.5, 16.0);
  const GraphRect bar{120, 60, 160, 20};
  GraphRect clip = bar;
  const double widths[] = {25, 50, 40, 7, 35};
  const double starts[] = {120, 145, 195, 235, 242};
  const char* names[] = {"Wired", "Active", "Inactive", "Compressed", "Free"};
  const char* texts[] = {"2.50GB", "5.00GB", "4.00GB", "750MB", "3.50GB"};
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i].name, names[i]);
    EXPECT_EQ(memoryUnit(kinds[i].size), texts[i]);
    const GraphRect segment = GraphGeometry::advanceClip(bar, clip, kinds[i].share);
    EXPECT_EQ(segment.x, starts[i]) << names[i];
    EXPECT_EQ(segment.width, widths[i]) << names[i];
  }
  EXPECT_EQ(clip.x, 277);
}

TEST(MemoryFigures, UnknownInstalledMemoryGivesNoSegments) {
  for (double total : {0.0, -1.0, std::nan("")}) {
    for (const auto& kind : memoryKinds(1, 2, 3, 4, 5, total)) {
      EXPECT_EQ(kind.share, 0.0) << total;
      EXPECT_GT(kind.size, 0.0);  // the legend keeps its amounts
    }
  }
}

TEST(WaveShape, LevelsAndBands) {
  EXPECT_DOUBLE_EQ(*waveLevel(4, 1, 3, 16), 40.0);  // 50 % in use
  EXPECT_DOUBLE_EQ(*waveLevel(0, 0, 0, 16), -10.0);
  EXPECT_FALSE(waveLevel(1, 1, 1, 0).has_value());
  EXPECT_FALSE(waveLevel(1, 1, 1, std::nan("")).has_value());
  struct Case {
    double level;
    WaveBand band;
  } cases[] = {{19.999, WaveBand::Low},    {20, WaveBand::Normal}, {74.999, WaveBand::Normal},
               {75, WaveBand::High},       {-10, WaveBand::Low},   {90, WaveBand::High}};
  for (const auto& c : cases) EXPECT_EQ(waveBand(c.level), c.band) << c.level;
}

TEST(WaveShape, PathIsClosedAlongTheBottomAndFinite) {
  const auto path = wavePath(305, 200, 200, 40, 5);
  ASSERT_EQ(path.size(), 1u + 200u + 4u);
  EXPECT_DOUBLE_EQ(path.front().second, 5 * std::sin(305 * M_PI * 2 / 200));
  EXPECT_EQ(path.back(), path.front());
  EXPECT_EQ(path[path.size() - 3], (WavePoint{200, 0}));
  EXPECT_EQ(path[path.size() - 2], (WavePoint{0, 0}));
  EXPECT_EQ(path[path.size() - 4].second, path[path.size() - 5].second);  // right edge at the last y
  for (const auto& [x, y] : path) {
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    EXPECT_LE(std::abs(y), 20 + 40 + 1e-3);
  }
  EXPECT_TRUE(wavePath(5, 0, 0, 40, 5).empty());
  EXPECT_TRUE(wavePath(5, std::nan(""), 100, 40, 5).empty());
}

TEST(ChartRows, LargestFirstWithRanksAndTiesInSamplerOrder) {
  const auto rows = orderRows({{"System", 6}, {"User", 10}, {"Idle", 80}, {"Nice", 4}});
  const std::vector<ChartRow> expected = {
      {"Idle", 80, 80, 1}, {"User", 10, 10, 2}, {"System", 6, 6, 3}, {"Nice", 4, 4, 4}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(chartColorKey(rows[0].rank), "charts-color-1");

  const auto ties = orderRows({{"A", 5}, {"B", 10}, {"C", 5}, {"D", 10}});
  std::vector<std::string> names;
  for (const auto& row : ties) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "D", "A", "C"}));

  // Memory rows in tenths of gigabytes become shares of their sum.
  const auto memory = orderRows({{"Wired", 25}, {"Active", 50}, {"Inactive", 0}, {"Compressed", 0}, {"Free", 25}});
  EXPECT_DOUBLE_EQ(memory[0].percent, 50.0);
  EXPECT_DOUBLE_EQ(memory[1].percent, 25.0);
}

TEST(ChartRows, ZeroTotalGivesNoSlicesAndZeroPercent) {
  const auto rows = orderRows({{"System", 0}, {"User", 0}, {"Idle", 0}, {"Nice", 0}});
  EXPECT_FALSE(hasSlices(rows));
  for (const auto& row : rows) EXPECT_EQ(percentText(row.percent), "0.00%");
  EXPECT_TRUE(orderRows({}).empty());
  EXPECT_FALSE(hasSlices({}));
  EXPECT_EQ(percentText(12.5), "12.50%");
}

TEST(BatteryBoxTexts, LevelsBarsAndInfo) {
  struct Case {
    double charge;
    int64_t level;
  } levels[] = {{0, 1}, {19, 1}, {20, 2}, {79, 4}, {80, 5}, {100, 5}, {120, 5}, {-5, 1}, {std::nan(""), 1}};
  for (const auto& c : levels) EXPECT_EQ(batteryLevel(c.charge), c.level) << c.charge;

  EXPECT_DOUBLE_EQ(batteryBar(4210, 5000), 0.842);
  EXPECT_DOUBLE_EQ(batteryBar(6000, 5000), 1.0);
  EXPECT_DOUBLE_EQ(batteryBar(-3, 5000), 0.0);
  EXPECT_DOUBLE_EQ(batteryBar(4210, 0), 0.0);

  BatterySnapshot snapshot{.found = true, .charging = false, .charge = 84, .current = 4210, .max = 5000,
                           .minutes = 125};
  const BatteryBox box = batteryBox(snapshot, "left", "2:05");
  EXPECT_TRUE(box.found);
  EXPECT_EQ(box.info, "2:05 left (4210/5000)");
  EXPECT_EQ(box.levelPicture, "Battery-5");
  EXPECT_FALSE(box.charging);

  snapshot.charge = 120;
  EXPECT_EQ(batteryBox(snapshot, "left", "2:05").levelPicture, "Battery-5");
  snapshot.max = 0;
  EXPECT_EQ(batteryBox(snapshot, "left", "2:05").bar, 0.0);

  const BatteryBox none = batteryBox(BatterySnapshot{}, "left", "");
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.bar, 1.0);
}

}  // namespace
}  // namespace pages::status
