// What the scan-all pages and the popover graphs work out without widgets.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/status/battery_graph_texts.h"
#include "pages/status/disk_slots.h"
#include "pages/status/scan_all_rows.h"

namespace {

using namespace pages::status;

TEST(ScanAllRows, RowsFixTheirModulesAndModulesTheirRows) {
  const std::vector<std::pair<int64_t, int64_t>> rows = {{0, 2},  {1, 3},  {2, 4}, {3, 6},  {4, 7},
                                                         {5, 8},  {6, 10}, {7, 11}, {8, 2}, {9, 2}, {-1, 2}};
  for (const auto& [row, module] : rows) EXPECT_EQ(moduleOfRow(row), module) << "row " << row;
  EXPECT_EQ(rowOfModule(8), 5);
  EXPECT_EQ(rowOfModule(10), 6);
  for (int64_t noRow : {0, 1, 5, 9, 12, -1}) EXPECT_EQ(rowOfModule(noRow), std::nullopt) << noRow;
}

TEST(ScanAllRows, ScanKeysFollowTheTitles) {
  EXPECT_EQ(scanKeyOf("App Uninstaller"), "Uninstall");
  EXPECT_EQ(scanKeyOf("Uninstaller"), "Uninstall");
  EXPECT_EQ(scanKeyOf("uninstaller"), "uninstaller") << "case-sensitive";
  EXPECT_EQ(scanKeyOf("LargeAndOld File"), "LargeAndOld File");
  EXPECT_EQ(scanKeyOf("Privacy"), "Privacy");
}

TEST(ScanAllRows, SizeTextIsCutAfterSixUtf16Units) {
  struct Case {
    std::string text, shown;
  };
  const std::vector<Case> cases = {
      {"4.1 KB", "4.1 KB"},      {"1.23 GB", "1.23 G..."}, {"Zero KB", "Zero K..."}, {"", ""},
      {"12 KB", "12 KB"},        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
      // A character outside the basic plane is two units: five of them do not fit in six.
      {"ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80x", "ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80..."},
      {"abcde\xF0\x9F\x98\x80", "abcde..."},
  };
  for (const auto& c : cases) EXPECT_EQ(cutToUnits(c.text), c.shown) << c.text;
}

TEST(ScanAllRows, BarIsTheSumOverTheStartedModulesHeldToOne) {
  EXPECT_DOUBLE_EQ(scanAllBarValue(3.5, 8), 0.4375);
  EXPECT_DOUBLE_EQ(scanAllBarValue(8, 8), 1.0);
  EXPECT_DOUBLE_EQ(scanAllBarValue(9.5, 8), 1.0);
  EXPECT_DOUBLE_EQ(scanAllBarValue(-1, 8), 0.0);
  EXPECT_DOUBLE_EQ(scanAllBarValue(2, 0), 0.0);
  EXPECT_DOUBLE_EQ(scanAllBarValue(3, 6), 0.5);
}

using metrics::FileType;
using metrics::FileTypeName;

TEST(DiskSlots, FreeSpaceLastWhereverTheDistributionHoldsIt) {
  struct Case {
    const char* name;
    std::vector<FileTypeName> kinds;
    std::vector<DiskSegment> segments;
  };
  using F = FileTypeName;
  const std::vector<Case> cases = {
      {"calculating, available", {F::Calculating, F::Available}, {{0, 0, false}, {1, 1, true}}},
      {"calculating, available, apps",
       {F::Calculating, F::Available, F::Apps},
       {{0, 0, false}, {2, 1, false}, {1, 2, true}}},
      {"available first", {F::Available, F::Apps, F::Other}, {{1, 0, false}, {2, 1, false}, {0, 2, true}}},
      {"no available", {F::Apps, F::IOS, F::Other}, {{0, 0, false}, {1, 1, false}, {2, 2, false}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<FileType> distribution;
    for (FileTypeName kind : c.kinds) distribution.push_back({kind, 100, 0.1});
    const auto segments = diskSegments(distribution);
    ASSERT_EQ(segments.size(), c.segments.size()) << c.name;
    for (size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].entry, c.segments[i].entry) << c.name << " #" << i;
      EXPECT_EQ(segments[i].slot, c.segments[i].slot) << c.name << " #" << i;
      EXPECT_EQ(segments[i].available, c.segments[i].available) << c.name << " #" << i;
    }
  }
}

TEST(BatteryGraphTexts, ChargedBeforeChargingAndFiguresHeldInRange) {
  EXPECT_EQ(batteryStateKey(true, true), "Charged Completed");
  EXPECT_EQ(batteryStateKey(true, false), "Charged Completed");
  EXPECT_EQ(batteryStateKey(false, true), "Charging");
  EXPECT_EQ(batteryStateKey(false, false), "Not Charging");

  auto upper = [](std::string_view english) { return "<" + std::string(english) + ">"; };
  BatterySnapshot snapshot{.found = true, .charging = true, .charge = 79, .current = 4000, .max = 5000,
                           .cycles = 123, .minutes = 125};
  auto texts = batteryGraphTexts(snapshot, upper);
  EXPECT_EQ(texts.picture, "Battery-4");
  EXPECT_EQ(texts.caption, "2:05");
  EXPECT_DOUBLE_EQ(texts.bar, 0.79);
  EXPECT_EQ(texts.state, "<Charging>");
  EXPECT_EQ(texts.cycles, "<Charge Cycles:> 123");
  EXPECT_EQ(texts.current, "<Current Capacity:> 4000 mAh");
  EXPECT_EQ(texts.maximum, "<Max Capacity:> 5000 mAh");

  const std::vector<std::tuple<double, std::string, double>> charges = {
      {0, "Battery-1", 0.0}, {80, "Battery-5", 0.8}, {100, "Battery-5", 1.0}, {130, "Battery-5", 1.0},
      {-5, "Battery-1", 0.0}, {std::numeric_limits<double>::infinity(), "Battery-1", 0.0}};
  for (const auto& [charge, picture, bar] : charges) {
    snapshot.charge = charge;
    texts = batteryGraphTexts(snapshot, upper);
    EXPECT_EQ(texts.picture, picture) << charge;
    EXPECT_DOUBLE_EQ(texts.bar, bar) << charge;
  }
}

}  // namespace
