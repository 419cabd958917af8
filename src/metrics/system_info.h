#pragma once
// System is the host-metrics sampler the status pages draw from: processor
// shares, core counts, memory, load, identity, uptime, power limit and
// thermal level, each read afresh from the host when asked.
//
// A System value carries one thing: the processor-tick baseline of the next
// usageCPU(). A fresh value's baseline is zero, so its first usageCPU() gives
// the shares since boot and each later call the shares since the one before.
// Values are cheap and independent; keep each on one thread. Every other
// member is static and stateless.
//
// Readers look at the host below platform::systemPath("/"), so tests feed
// recorded trees. A failed read prints one "ERROR - ..." line and the figures
// fall back to zero (or the documented default); nothing reaches the caller
// beyond that.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_cpu.h"

namespace metrics {

class System {
 public:
  // Powers of 1024; the raw value is the unit's size in bytes.
  enum class Unit { Byte, Kilobyte, Megabyte, Gigabyte };
  static double rawValue(Unit unit);
  static std::optional<Unit> unitFromRawValue(double raw);

  // SHORT: the host's own load record; LONG: the load-average call. Both read
  // the same kernel figures here.
  enum class LOAD_AVG { SHORT, LONG };

  enum class ThermalLevel { Normal, Danger, Crisis, NotPublished, Unknown };
  static std::string_view rawValue(ThermalLevel level);
  // Exactly the five raw values, case-sensitive; nothing for any other text.
  static std::optional<ThermalLevel> thermalLevelFromRawValue(std::string_view raw);
  // Power management's warning level: 0 Normal, 5 Danger, 10 Crisis, any
  // other value Unknown.
  static ThermalLevel thermalLevelOf(uint32_t warningLevel);

  struct CPUUsage {
    double system = 0, user = 0, idle = 0, nice = 0, total = 0;
  };
  // Gigabytes of 1073741824 bytes.
  struct MemoryUsage {
    double free = 0, active = 0, inactive = 0, wired = 0, compressed = 0;
  };
  struct ProcessCounts {
    int64_t processCount = 0, threadCount = 0;
  };
  struct Identity {
    std::string sysname, nodename, release, version, machine;
  };
  struct Uptime {
    int64_t days = 0, hrs = 0, mins = 0, secs = 0;
    bool operator==(const Uptime&) const = default;
  };
  // -1 marks a figure that was not read.
  struct PowerLimit {
    double processorSpeed = -1.0;
    int64_t processorCount = -1;
    double schedulerTime = -1.0;
  };

  System() = default;

  // The shares in percent of the ticks since the baseline, and their total;
  // moves the baseline to this sample. A total of 0 (no tick since the last
  // sample, or a failed read) gives four zero shares. A failed read keeps the
  // baseline; a counter that went backwards counts as no tick.
  CPUUsage usageCPU();

  static int64_t physicalCores();
  static int64_t logicalCores();
  // The memory installed (online memory blocks, not MemTotal): 16 on a
  // 16 GiB machine.
  static double physicalMemory(Unit unit = Unit::Gigabyte);
  static MemoryUsage memoryUsage();
  static std::array<double, 3> loadAverage(LOAD_AVG type = LOAD_AVG::LONG);
  // The processing power free for a new thread, in processors, per load
  // average (see platform/host_load.h for how it is derived here).
  static std::array<double, 3> machFactor();
  static ProcessCounts processCounts();

  // The kernel's machine architecture name ("x86_64").
  static std::string platform();
  // The hardware model identifier, as the firmware names the machine.
  static std::string model();
  // Five empty strings when the call fails.
  static Identity uname();
  // Whole days, hours, minutes and seconds since boot.
  static Uptime uptime();
  static PowerLimit CPUPowerLimit();
  static ThermalLevel thermalLevel();

  // How uptime() splits a count of seconds; truncates toward zero, so a
  // clock set before the boot gives negative parts.
  static Uptime uptimeOf(int64_t seconds);

 private:
  ::platform::host::CpuTicks loadPrevious;
};

}  // namespace metrics
