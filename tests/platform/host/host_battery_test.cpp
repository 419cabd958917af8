#include "platform/host/host_battery.h"

#include <gtest/gtest.h>

#include <map>

#include "fixtures/host/host_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::host;
using hostfixtures::tree;
using Attributes = std::map<std::string, std::string>;

void writeSupply(const testsupport::TempDir& dir, const std::string& name, const Attributes& attributes) {
  for (const auto& [key, value] : attributes) dir.writeFile("sys/class/power_supply/" + name + "/" + key, value + "\n");
}

TEST(HostBattery, FindsTheSystemBatteryOnly) {
  EXPECT_TRUE(BatteryService::open(tree("laptop")));
  EXPECT_FALSE(BatteryService::open(tree("desktop"))) << "a mouse's battery is not the machine's";
  EXPECT_FALSE(BatteryService::open(tree("hot")));

  testsupport::TempDir emptySlot;
  writeSupply(emptySlot, "BAT0", {{"type", "Battery"}, {"present", "0"}});
  writeSupply(emptySlot, "BAT1", {{"type", "Battery"}, {"present", "1"}, {"status", "Full"}});
  auto second = BatteryService::open(emptySlot.str());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->flagProperty("FullyCharged"), true);
  EXPECT_EQ(second->close(), 0);
  EXPECT_EQ(second->flagProperty("FullyCharged"), std::nullopt) << "closed";
}

struct Expected {
  std::optional<int64_t> current, maximum, design, cycles, minutes;
  std::optional<bool> external, full, charging;
  std::optional<double> temperature;
};

TEST(HostBattery, PropertiesByFamilyAndStatus) {
  // Each case is one battery folder (and maybe a charger) in its own tree.
  struct Case {
    const char* name;
    Attributes battery;
    std::optional<Attributes> mains;
    Expected expected;
  } cases[] = {
      {"energy family, discharging at 15 W: 30 Wh last 120 min",
       {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", "30000000"}, {"energy_full", "50000000"},
        {"energy_full_design", "57000000"}, {"power_now", "15000000"}, {"cycle_count", "7"}},
       Attributes{{"type", "Mains"}, {"online", "0"}},
       {30000, 50000, 57000, 7, 120, false, false, false, std::nullopt}},
      {"charge family, charging at 2 A: 1000 mAh to go take 30 min",
       {{"type", "Battery"}, {"status", "Charging"}, {"charge_now", "3000000"}, {"charge_full", "4000000"},
        {"charge_full_design", "4400000"}, {"current_now", "2000000"}, {"temp", "355"}},
       Attributes{{"type", "Mains"}, {"online", "1"}},
       {3000, 4000, 4400, std::nullopt, 30, true, false, true, 3550.0}},
      {"a signed current counts by its size",
       {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "1000000"}, {"charge_full", "2000000"},
        {"current_now", "-500000"}},
       std::nullopt, {1000, 2000, std::nullopt, std::nullopt, 120, false, false, false, std::nullopt}},
      {"the driver's own estimate wins",
       {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "1000000"}, {"charge_full", "2000000"},
        {"current_now", "500000"}, {"time_to_empty_now", "3599"}},
       std::nullopt, {1000, 2000, std::nullopt, std::nullopt, 59, false, false, false, std::nullopt}},
      {"full: nothing left to wait for",
       {{"type", "Battery"}, {"status", "Full"}, {"charge_now", "2000000"}, {"charge_full", "2000000"}},
       std::nullopt, {2000, 2000, std::nullopt, std::nullopt, 0, true, true, false, std::nullopt}},
      {"held on mains below full",
       {{"type", "Battery"}, {"status", "Not charging"}, {"charge_now", "1600000"}, {"charge_full", "2000000"}},
       Attributes{{"type", "Mains"}, {"online", "1"}},
       {1600, 2000, std::nullopt, std::nullopt, 0, true, false, false, std::nullopt}},
      {"no rate yet: unknown",
       {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "1000000"}, {"charge_full", "2000000"},
        {"current_now", "0"}},
       std::nullopt, {1000, 2000, std::nullopt, std::nullopt, kTimeRemainingUnknown, false, false, false, std::nullopt}},
      {"a trickle beyond 65535 minutes is unknown too",
       {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "2000000"}, {"charge_full", "2000000"},
        {"current_now", "1"}},
       std::nullopt, {2000, 2000, std::nullopt, std::nullopt, kTimeRemainingUnknown, false, false, false, std::nullopt}},
      {"percentage only",
       {{"type", "Battery"}, {"status", "Unknown"}, {"capacity", "77"}},
       std::nullopt, {77, 100, 100, std::nullopt, kTimeRemainingUnknown, true, false, false, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    writeSupply(dir, "BAT0", c.battery);
    if (c.mains) writeSupply(dir, "ADP1", *c.mains);
    auto battery = BatteryService::open(dir.str());
    ASSERT_TRUE(battery);
    const auto& e = c.expected;
    EXPECT_EQ(battery->integerProperty("CurrentCapacity"), e.current);
    EXPECT_EQ(battery->integerProperty("MaxCapacity"), e.maximum);
    EXPECT_EQ(battery->integerProperty("DesignCapacity"), e.design);
    EXPECT_EQ(battery->integerProperty("CycleCount"), e.cycles);
    EXPECT_EQ(battery->integerProperty("TimeRemaining"), e.minutes);
    EXPECT_EQ(battery->integerProperty("DesignCycleCount9C"), std::nullopt);
    EXPECT_EQ(battery->flagProperty("ExternalConnected"), e.external);
    EXPECT_EQ(battery->flagProperty("FullyCharged"), e.full);
    EXPECT_EQ(battery->flagProperty("IsCharging"), e.charging);
    EXPECT_EQ(battery->realProperty("Temperature"), e.temperature);
  }
}

TEST(HostBattery, LaptopFixture) {
  // 1450 of 5000 mAh, discharging at 1.2 A: 1450000 * 60 / 1200000 = 72 min.
  auto battery = BatteryService::open(tree("laptop"));
  ASSERT_TRUE(battery);
  EXPECT_EQ(battery->integerProperty("CurrentCapacity"), 1450);
  EXPECT_EQ(battery->integerProperty("MaxCapacity"), 5000);
  EXPECT_EQ(battery->integerProperty("DesignCapacity"), 5800);
  EXPECT_EQ(battery->integerProperty("CycleCount"), 312);
  EXPECT_EQ(battery->integerProperty("TimeRemaining"), 72);
  EXPECT_EQ(battery->flagProperty("ExternalConnected"), false) << "the mains adapter is offline";
  EXPECT_EQ(battery->realProperty("Temperature"), 3040.0);
}

}  // namespace
