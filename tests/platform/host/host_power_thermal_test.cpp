// The processor power limit and the thermal warning level.
#include <gtest/gtest.h>

#include <cerrno>

#include "fixtures/host/host_fixtures.h"
#include "platform/host/host_power.h"
#include "platform/host/host_thermal.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::host;
using hostfixtures::tree;

// The speed limit is the mean, over the processors in the online list, of scaling_max_freq divided
// by cpuinfo_max_freq, as a percentage. Each case hands readPowerLimit a root folder that stands
// in for "/", so the machine running the test has no influence.
TEST(HostPower, LimitFromCpufreq) {
  testsupport::TempDir offline, unreadable;
  // Leaving cpu1 out of the list matters: its 0 of 3000000 would pull the mean from 65 down to
  // about 43 and raise the count to 3.
  offline.writeFile("sys/devices/system/cpu/online", "0,2\n");
  offline.writeFile("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3000000\n");
  offline.writeFile("sys/devices/system/cpu/cpu0/cpufreq/scaling_max_freq", "1500000\n");
  offline.writeFile("sys/devices/system/cpu/cpu1/cpufreq/cpuinfo_max_freq", "3000000\n");  // offline: not counted
  offline.writeFile("sys/devices/system/cpu/cpu1/cpufreq/scaling_max_freq", "0\n");
  offline.writeFile("sys/devices/system/cpu/cpu2/cpufreq/cpuinfo_max_freq", "3000000\n");
  offline.writeFile("sys/devices/system/cpu/cpu2/cpufreq/scaling_max_freq", "2400000\n");
  // The file exists but names no processor, so there is nothing to average and EINVAL is expected
  // instead of a limit.
  unreadable.writeFile("sys/devices/system/cpu/online", "\n");
  struct Case {
    const char* name;
    std::string root;
    double speed;
    int64_t cpus;
    int error;
  } cases[] = {
      // Two processors at 100 %, two capped at 3.2 of 4 GHz: (1 + 1 + .8 + .8) / 4.
      {"laptop", tree("laptop"), 90, 4, 0},
      {"desktop without cpufreq runs unlimited", tree("desktop"), 100, 8, 0},
      // cpu0 at 50 %, cpu2 at 80 %: 65 %; offline cpu1 is not looked at.
      {"an offline processor", offline.str(), 65, 2, 0},
      {"empty online list", unreadable.str(), 0, 0, EINVAL},
      {"no processors folder", tree("hot"), 0, 0, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto limit = readPowerLimit(c.root);
    EXPECT_EQ(limit.error, c.error);
    // The values are compared on failure too: a failed read must leave the speed and the count at
    // 0.
    EXPECT_DOUBLE_EQ(limit.value.speedLimit, c.speed);
    EXPECT_EQ(limit.value.availableCpus, c.cpus);
    EXPECT_DOUBLE_EQ(limit.value.schedulerLimit, c.error ? 0 : 100);
  }
}

// One zone: its temperature and its trip points as (type, temperature).
void writeZone(const testsupport::TempDir& dir, int zone, const char* temp,
               std::vector<std::pair<const char*, const char*>> trips) {
  // The path has no leading slash because TempDir places it below its own folder.
  std::string base = "sys/class/thermal/thermal_zone" + std::to_string(zone) + "/";
  // A null temp puts a folder where the file should be, so reading it gives EISDIR.
  if (temp) dir.writeFile(base + "temp", temp);
  else dir.makeDir(base + "temp");  // reads fail like a sensor without data
  // Trip points are numbered from 0 without gaps, and the texts are written as given, with or
  // without a final newline.
  for (size_t i = 0; i < trips.size(); ++i) {
    dir.writeFile(base + "trip_point_" + std::to_string(i) + "_type", trips[i].first);
    dir.writeFile(base + "trip_point_" + std::to_string(i) + "_temp", trips[i].second);
  }
}

TEST(HostThermal, WarningLevelFromTripPoints) {
  testsupport::TempDir critical, exactlyAtTrip, activeOnly, oneSilentZone, allSilent, noZones;
  // Temperatures are in thousandths of a degree: 106 °C passes both trips, and the critical one
  // decides.
  writeZone(critical, 0, "106000", {{"passive", "95000"}, {"critical", "105000"}});
  writeZone(exactlyAtTrip, 0, "95000\n", {{"passive\n", "95000\n"}});
  // Active trips only concern fans, so 80 °C over both of them still counts as normal.
  writeZone(activeOnly, 0, "80000", {{"active", "60000"}, {"active", "70000"}});
  // Zone 0 has no reading and is skipped; zone 1 at 99 °C is over its "hot" trip of 90 °C, which
  // ranks as high as a critical one.
  writeZone(oneSilentZone, 0, nullptr, {{"critical", "100000"}});
  writeZone(oneSilentZone, 1, "99000", {{"hot", "90000"}});
  writeZone(allSilent, 0, nullptr, {{"critical", "100000"}});
  noZones.writeFile("sys/class/thermal/cooling_device0/type", "Fan");
  struct Case {
    const char* name;
    std::string root;
    // No level together with error 0 means there is no zone to ask; no level with an error means
    // zones exist but none gave a reading.
    std::optional<uint32_t> level;
    int error;
  } cases[] = {
      {"laptop: cool, an unset trip at 0 ignored", tree("laptop"), kThermalNormal, 0},
      {"hot: 98 °C over the 95 °C passive trip", tree("hot"), kThermalDanger, 0},
      {"over the critical trip", critical.str(), kThermalCrisis, 0},
      {"exactly at the trip counts", exactlyAtTrip.str(), kThermalDanger, 0},
      {"fans only", activeOnly.str(), kThermalNormal, 0},
      {"a zone without data is left out", oneSilentZone.str(), kThermalCrisis, 0},
      {"no zone can be read", allSilent.str(), std::nullopt, EISDIR},
      {"desktop: no thermal class", tree("desktop"), std::nullopt, 0},
      {"cooling devices but no zone", noZones.str(), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto level = readThermalWarningLevel(c.root);
    EXPECT_EQ(level.error, c.error);
    EXPECT_EQ(level.value, c.level);
  }
}

}  // namespace
