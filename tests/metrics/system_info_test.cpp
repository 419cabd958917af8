#include "metrics/system_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "fixtures/host/host_fixtures.h"
#include "metrics/printed.h"
#include "support/temp_dir.h"

namespace {

using metrics::System;
using metricstest::IsLine;
using metricstest::printedBy;
using hostfixtures::HostRoot;
using hostfixtures::tree;

void expectShares(const System::CPUUsage& u, double system, double user, double idle, double nice, double total) {
  EXPECT_DOUBLE_EQ(u.system, system);
  EXPECT_DOUBLE_EQ(u.user, user);
  EXPECT_DOUBLE_EQ(u.idle, idle);
  EXPECT_DOUBLE_EQ(u.nice, nice);
  EXPECT_DOUBLE_EQ(u.total, total);
}

TEST(System, ProcessorSharesSinceBootThenSinceTheLastSample) {
  testsupport::TempDir later;
  later.writeFile("proc/stat", "cpu  150300 10000 50100 750600 30000 5000 4000 1000 0 0\n");
  System sampler;
  {
    HostRoot root(tree("laptop"));
    // 60000 system, 150000 user, 780000 idle, 10000 nice of 1000000 ticks.
    expectShares(sampler.usageCPU(), 6, 15, 78, 1, 1000000);
    // No tick since: no shares rather than 0 / 0.
    expectShares(sampler.usageCPU(), 0, 0, 0, 0, 0);
  }
  HostRoot root(later.str());
  // +100 system, +300 user, +600 idle of 1000.
  expectShares(sampler.usageCPU(), 10, 30, 60, 0, 1000);
  // A copy carries its own baseline; a fresh value starts from boot.
  System copy = sampler;
  expectShares(copy.usageCPU(), 0, 0, 0, 0, 0);
  auto fresh = System().usageCPU();
  EXPECT_NEAR(fresh.system + fresh.user + fresh.idle + fresh.nice, 100, 1e-9);
  EXPECT_DOUBLE_EQ(fresh.total, 150300 + 10000 + 60100 + 780600);
}

TEST(System, ProcessorSamplesThatFailOrGoBackwards) {
  testsupport::TempDir earlier;
  earlier.writeFile("proc/stat", "cpu  100 0 100 100 0 0 0 0 0 0\n");
  System sampler;
  {
    HostRoot root(tree("laptop"));
    sampler.usageCPU();
  }
  {
    // No /proc here: one line, zero shares, and the baseline stays.
    HostRoot root(tree("hot"));
    System::CPUUsage usage;
    EXPECT_THAT(printedBy([&] { usage = sampler.usageCPU(); }),
                IsLine("ERROR", "system_info.cpp", "hostCPULoadInfo() - kern_result_t = 2"));
    expectShares(usage, 0, 0, 0, 0, 0);
  }
  {
    HostRoot root(tree("laptop"));
    expectShares(sampler.usageCPU(), 0, 0, 0, 0, 0);  // still measured from the laptop sample
  }
  // Counters below the baseline (processors went offline) count as no tick.
  HostRoot root(earlier.str());
  expectShares(sampler.usageCPU(), 0, 0, 0, 0, 0);
}

TEST(System, Units) {
  EXPECT_EQ(System::unitFromRawValue(1048576), System::Unit::Megabyte);
  EXPECT_EQ(System::unitFromRawValue(1), System::Unit::Byte);
  EXPECT_EQ(System::unitFromRawValue(1000), std::nullopt);
  EXPECT_EQ(System::rawValue(System::Unit::Gigabyte), 1073741824.0);
}

TEST(System, CoresAndMemory) {
  struct Case {
    const char* tree;
    int64_t physical, logical;
    double gigabytes;
    System::MemoryUsage use;
  } cases[] = {
      {"laptop", 2, 4, 16, {.free = 4, .active = 5, .inactive = 3, .wired = 1.5, .compressed = 0.5}},
      {"desktop", 8, 8, 32, {.free = 8, .active = 12, .inactive = 6, .wired = 2, .compressed = 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    HostRoot root(tree(c.tree));
    EXPECT_EQ(System::physicalCores(), c.physical);
    EXPECT_EQ(System::logicalCores(), c.logical);
    EXPECT_DOUBLE_EQ(System::physicalMemory(), c.gigabytes);
    EXPECT_DOUBLE_EQ(System::physicalMemory(System::Unit::Megabyte), c.gigabytes * 1024);
    EXPECT_DOUBLE_EQ(System::physicalMemory(System::Unit::Byte), c.gigabytes * 1073741824.0);
    auto use = System::memoryUsage();
    EXPECT_DOUBLE_EQ(use.free, c.use.free);
    EXPECT_DOUBLE_EQ(use.active, c.use.active);
    EXPECT_DOUBLE_EQ(use.inactive, c.use.inactive);
    EXPECT_DOUBLE_EQ(use.wired, c.use.wired);
    EXPECT_DOUBLE_EQ(use.compressed, c.use.compressed);
  }
  HostRoot root(tree("hot"));
  int64_t cores = -1;
  EXPECT_THAT(printedBy([&] { cores = System::physicalCores(); }),
              IsLine("ERROR", "system_info.cpp", "hostBasicInfo() - kern_result_t = 2"));
  EXPECT_EQ(cores, 0);
  double memory = -1;
  EXPECT_THAT(printedBy([&] { memory = System::physicalMemory(); }),
              IsLine("ERROR", "system_info.cpp", "hostBasicInfo() - kern_result_t = 2"));
  EXPECT_EQ(memory, 0);
  System::MemoryUsage use{1, 1, 1, 1, 1};
  EXPECT_THAT(printedBy([&] { use = System::memoryUsage(); }),
              IsLine("ERROR", "system_info.cpp", "VMStatistics64() - kern_result_t = 2"));
  EXPECT_EQ(use.free + use.active + use.inactive + use.wired + use.compressed, 0);
}

TEST(System, LoadMachineFactorAndProcessCounts) {
  {
    HostRoot root(tree("laptop"));
    using A = std::array<double, 3>;
    EXPECT_EQ(System::loadAverage(System::LOAD_AVG::SHORT), (A{1.5, 0.75, 0.25}));
    EXPECT_EQ(System::loadAverage(), (A{1.5, 0.75, 0.25}));
    EXPECT_EQ(System::machFactor(), (A{2.5, 3.25, 3.75}));
  }
  {
    HostRoot root(tree("hot"));
    std::array<double, 3> load{1, 1, 1};
    EXPECT_EQ(printedBy([&] { load = System::loadAverage(); }), "") << "the long form fails silently";
    EXPECT_EQ(load, (std::array<double, 3>{}));
    EXPECT_THAT(printedBy([&] { load = System::loadAverage(System::LOAD_AVG::SHORT); }),
                IsLine("ERROR", "system_info.cpp", "hostLoadInfo() - kern_result_t = 2"));
    EXPECT_THAT(printedBy([&] { load = System::machFactor(); }),
                IsLine("ERROR", "system_info.cpp", "hostLoadInfo() - kern_result_t = 2"));
    EXPECT_EQ(load, (std::array<double, 3>{}));
  }
  testsupport::TempDir procs;
  procs.writeFile("proc/1/stat", "1 (init) S 0 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 1 0\n");
  procs.writeFile("proc/1/status", "Uid:\t0\t0\t0\t0\n");
  procs.writeFile("proc/9/stat", "9 (worker) S 1 9 9 0 -1 0 0 0 0 0 0 0 0 0 20 0 12 0 1 0\n");
  procs.writeFile("proc/9/status", "Uid:\t1000\t1000\t1000\t1000\n");
  procs.makeDir("proc/10");  // gone before it could be read
  HostRoot root(procs.str());
  auto counts = System::processCounts();
  EXPECT_EQ(counts.processCount, 2);
  EXPECT_EQ(counts.threadCount, 13);
}

TEST(System, UptimeParts) {
  struct Case {
    int64_t seconds;
    System::Uptime expected;
  } cases[] = {
      {90061, {1, 1, 1, 1}}, {86399, {0, 23, 59, 59}}, {86400, {1, 0, 0, 0}},
      {59, {0, 0, 0, 59}},   {-3661, {0, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(System::uptimeOf(c.seconds), c.expected);
  }

  testsupport::TempDir booted;
  booted.writeFile("proc/stat", "cpu  1 0 1 1\nbtime " + std::to_string(std::time(nullptr) - 90061) + "\n");
  {
    HostRoot root(booted.str());
    auto up = System::uptime();
    EXPECT_EQ(up.days, 1);
    EXPECT_EQ(up.hrs, 1);
    EXPECT_EQ(up.mins, 1);
    EXPECT_GE(up.secs, 1);  // a second may tick between the two reads
  }
  HostRoot root(tree("hot"));
  System::Uptime up{9, 9, 9, 9};
  EXPECT_THAT(printedBy([&] { up = System::uptime(); }), IsLine("ERROR", "system_identity.cpp", "uptime() - errno = 2"));
  EXPECT_EQ(up, (System::Uptime{}));
}

TEST(System, ThermalLevels) {
  using L = System::ThermalLevel;
  struct Case {
    uint32_t level;
    L expected;
  } mapping[] = {{0, L::Normal}, {5, L::Danger}, {10, L::Crisis}, {1, L::Unknown},
                 {4, L::Unknown}, {6, L::Unknown}, {9, L::Unknown}, {11, L::Unknown}};
  for (const auto& c : mapping) EXPECT_EQ(System::thermalLevelOf(c.level), c.expected) << c.level;

  EXPECT_EQ(System::thermalLevelFromRawValue("Not Published"), L::NotPublished);
  EXPECT_EQ(System::rawValue(L::NotPublished), "Not Published");
  for (const char* text : {"not published", "NotPublished", "", "normal"})
    EXPECT_EQ(System::thermalLevelFromRawValue(text), std::nullopt) << text;

  struct Read {
    std::string root;
    L expected;
  } reads[] = {{tree("laptop"), L::Normal}, {tree("hot"), L::Danger}, {tree("desktop"), L::NotPublished}};
  for (const auto& r : reads) {
    HostRoot root(r.root);
    L level = L::Unknown;
    EXPECT_EQ(printedBy([&] { level = System::thermalLevel(); }), "");
    EXPECT_EQ(level, r.expected) << r.root;
  }
  // Zones that cannot be read are not a cool machine.
  testsupport::TempDir silent;
  silent.makeDir("sys/class/thermal/thermal_zone0/temp");
  HostRoot root(silent.str());
  L level = L::Normal;
  EXPECT_THAT(printedBy([&] { level = System::thermalLevel(); }),
              IsLine("ERROR", "system_identity.cpp", "thermalLevel() - kern_result_t = 21"));
  EXPECT_EQ(level, L::Unknown);
}

TEST(System, IdentityModelAndPowerLimit) {
  {
    HostRoot root(tree("laptop"));
    EXPECT_EQ(System::model(), "XPS 13 9310");
    auto limit = System::CPUPowerLimit();
    EXPECT_DOUBLE_EQ(limit.processorSpeed, 90);
    EXPECT_EQ(limit.processorCount, 4);
    EXPECT_DOUBLE_EQ(limit.schedulerTime, 100);
  }
  {
    HostRoot root(tree("hot"));
    System::PowerLimit limit{1, 1, 1};
    EXPECT_THAT(printedBy([&] { limit = System::CPUPowerLimit(); }),
                IsLine("ERROR", "system_identity.cpp", "CPUPowerLimit() - kern_result_t = 2"));
    EXPECT_DOUBLE_EQ(limit.processorSpeed, -1);
    EXPECT_EQ(limit.processorCount, -1);
    EXPECT_DOUBLE_EQ(limit.schedulerTime, -1);
  }
  auto id = System::uname();
  EXPECT_EQ(id.sysname, "Linux");
  EXPECT_EQ(System::platform(), id.machine);
}

}  // namespace
