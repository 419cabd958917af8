#include "metrics/battery_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/host/host_fixtures.h"
#include "metrics/printed.h"
#include "model/language_bundle.h"
#include "platform/resources/bundle.h"
#include "support/temp_dir.h"

namespace {

using metrics::Battery;
using metricstest::IsLine;
using metricstest::printedBy;
using hostfixtures::HostRoot;
using hostfixtures::tree;
using Unit = Battery::TemperatureUnit;

TEST(Battery, OpenTwiceAndCloseOnTheLaptop) {
  HostRoot root(tree("laptop"));
  Battery battery;
  ASSERT_EQ(battery.open(), 0);
  int32_t again = 0;
  EXPECT_THAT(printedBy([&] { again = battery.open(); }),
              IsLine("WARNING", "battery_info.cpp", "open() - AppleSmartBattery connection already open"));
  EXPECT_EQ(again, -536870195);
  EXPECT_EQ(battery.currentCapacity(), 1450) << "the held battery is kept";

  // 1450 of 5000 mAh (design 5800), 312 cycles, discharging at 1.2 A for
  // 72 minutes, 30.4 °C.
  EXPECT_EQ(battery.maxCapactiy(), 5000);
  EXPECT_EQ(battery.designCapacity(), 5800);
  EXPECT_EQ(battery.cycleCount(), 312);
  EXPECT_EQ(battery.designCycleCount(), 0);
  EXPECT_EQ(battery.timeRemaining(), 72);
  EXPECT_EQ(battery.timeRemainingFormatted(), "1:12");
  EXPECT_EQ(battery.charge(), 29.0);
  EXPECT_FALSE(battery.isACPowered());
  EXPECT_FALSE(battery.isCharging());
  EXPECT_FALSE(battery.isCharged());
  EXPECT_EQ(battery.temperature(), 31.0);
  EXPECT_EQ(battery.temperature(Unit::Kelvin), 304.0);

  EXPECT_EQ(battery.close(), 0);
  EXPECT_EQ(battery.currentCapacity(), 0) << "closed";
  EXPECT_EQ(battery.open(), 0) << "a closed sampler opens again";
}

TEST(Battery, NoBatteryOnTheDesktopIsReportedOnce) {
  {
    // A battery found resets the report, whatever ran before.
    HostRoot laptop(tree("laptop"));
    EXPECT_EQ(Battery().open(), 0);
  }
  HostRoot root(tree("desktop"));
  Battery battery;
  int32_t result = 0;
  EXPECT_THAT(printedBy([&] { result = battery.open(); }),
              IsLine("ERROR", "src/metrics/battery_info.cpp", "open() - AppleSmartBattery service not found"));
  EXPECT_EQ(result, -536870160);
  EXPECT_EQ(battery.charge(), 0);
  EXPECT_EQ(printedBy([&] { result = battery.close(); }), "");
  EXPECT_EQ(result, 0);
  // Every refresh of every sampler after that stays quiet.
  EXPECT_EQ(printedBy([&] { result = battery.open(); }), "");
  EXPECT_EQ(result, -536870160);
  EXPECT_EQ(printedBy([&] { result = Battery().open(); }), "");
}

TEST(Battery, ChargeInWholePercent) {
  struct Case {
    int64_t current, maximum;
    double expected;
  } cases[] = {{29, 100, 29}, {2, 3, 66}, {5000, 5000, 100}, {0, 5000, 0}, {1450, 5000, 29}, {10, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Battery::chargeOf(c.current, c.maximum), c.expected) << c.current << " of " << c.maximum;
}

TEST(Battery, TimeRemainingText) {
  struct Case {
    int64_t minutes;
    const char* text;
  } cases[] = {{125, "2:05"}, {0, "0:00"}, {59, "0:59"}, {65534, "1092:14"}, {65535, "Calculating"}};
  for (const auto& c : cases) EXPECT_EQ(Battery::formatTimeRemaining(c.minutes), c.text) << c.minutes;

  testsupport::TempDir bundle;
  bundle.writeFile("English.strings",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>Calculating</key><string>Wird berechnet</string></dict></plist>\n");
  model::LanguageBundle::set(platform::Bundle(bundle.str()));
  EXPECT_EQ(Battery::formatTimeRemaining(Battery::kTimeRemainingUnknown), "Wird berechnet");
  model::LanguageBundle::set(std::nullopt);
}

TEST(Battery, TemperatureRoundedUpAfterConversion) {
  struct Case {
    double hundredths;
    double celsius, fahrenheit, kelvin;
  } cases[] = {{3042, 31, 87, 304}, {3000, 30, 86, 304}, {0, 0, 32, 274}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hundredths);
    EXPECT_EQ(Battery::temperatureOf(c.hundredths, Unit::Celsius), c.celsius);
    EXPECT_EQ(Battery::temperatureOf(c.hundredths, Unit::Fahrenheit), c.fahrenheit);
    EXPECT_EQ(Battery::temperatureOf(c.hundredths, Unit::Kelvin), c.kelvin);
  }
}

}  // namespace
