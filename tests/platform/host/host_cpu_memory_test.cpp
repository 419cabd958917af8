// Processor ticks, processor counts, memory classes, load and boot time.
#include <gtest/gtest.h>

#include <cerrno>

#include "fixtures/host/host_fixtures.h"
#include "platform/host/host_cpu.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_load.h"
#include "platform/host/host_memory.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::host;
using hostfixtures::tree;

constexpr uint64_t kGiB = 1073741824;

// A temporary tree holding one /proc file.
std::string treeWith(const testsupport::TempDir& dir, const char* file, const char* content) {
  dir.writeFile(std::string("proc/") + file, content);
  return dir.str();
}

TEST(HostCpu, TicksFoldTenColumnsIntoFourStates) {
  testsupport::TempDir shortForm, noCpu, damaged;
  struct Case {
    const char* name;
    std::string root;
    CpuTicks expected;
    int error;
  } cases[] = {
      // cpu  150000 10000 50000 750000 30000 5000 4000 1000 0 0:
      // system = 50000 + 5000 + 4000 + 1000, idle = 750000 + 30000.
      {"laptop", tree("laptop"), {.user = 150000, .system = 60000, .idle = 780000, .nice = 10000}, 0},
      // cpu  400000 0 80000 3400000 100000 10000 10000 0 0 0
      {"desktop", tree("desktop"), {.user = 400000, .system = 100000, .idle = 3500000, .nice = 0}, 0},
      {"four columns of an old kernel", treeWith(shortForm, "stat", "cpu  1000 20 500 8480\n"),
       {.user = 1000, .system = 500, .idle = 8480, .nice = 20}, 0},
      {"no aggregate line", treeWith(noCpu, "stat", "cpu0 1 2 3 4\nbtime 5\n"), {}, EINVAL},
      {"damaged counter", treeWith(damaged, "stat", "cpu  12 x 3 4\n"), {}, EINVAL},
      {"no /proc", tree("hot"), {}, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ticks = readCpuTicks(c.root);
    EXPECT_EQ(ticks.error, c.error);
    EXPECT_EQ(ticks.value, c.expected);
  }
}

TEST(HostCpu, CountsCoresAndThreads) {
  testsupport::TempDir arm, otherLayout, nothing;
  otherLayout.writeFile("proc/cpuinfo", "vendor_id       : IBM/S390\n# processors    : 2\nprocessor 0: version = FF\n");
  otherLayout.writeFile("sys/devices/system/cpu/online", "0-1\n");
  nothing.writeFile("proc/cpuinfo", "\n");
  struct Case {
    const char* name;
    std::string root;
    int64_t physical, logical;
    int error;
  } cases[] = {
      {"laptop: core ids 0 1 0 1 on one package", tree("laptop"), 2, 4, 0},
      {"desktop: eight cores, last entry without a blank line", tree("desktop"), 8, 8, 0},
      {"no topology fields", treeWith(arm, "cpuinfo", "processor\t: 0\nBogoMIPS\t: 48\n\nprocessor\t: 1\nBogoMIPS\t: 48\n"),
       2, 2, 0},
      {"another layout: the online list", otherLayout.str(), 2, 2, 0},
      {"no processor anywhere", nothing.str(), 0, 0, EINVAL},
      {"no /proc", tree("hot"), 0, 0, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto counts = readCpuCounts(c.root);
    EXPECT_EQ(counts.error, c.error);
    EXPECT_EQ(counts.value.physical, c.physical);
    EXPECT_EQ(counts.value.logical, c.logical);
  }
}

TEST(HostMemory, ClassesFromMeminfo) {
  testsupport::TempDir partial;
  struct Case {
    const char* name;
    std::string root;
    MemoryClasses expected;
    int error;
  } cases[] = {
      // Wired: Unevictable 262144 + Slab 1048576 + KernelStack 32768 +
      // PageTables 229376 = 1572864 kB = 1.5 GiB; Zswap 524288 kB = 0.5 GiB.
      {"laptop", tree("laptop"),
       {.installed = 16 * kGiB, .free = 4 * kGiB, .active = 5 * kGiB, .inactive = 3 * kGiB,
        .wired = 3 * kGiB / 2, .compressed = kGiB / 2},
       0},
      // Wired: 16384 + 1572864 + 16384 + 491520 = 2097152 kB = 2 GiB; an
      // older kernel without Zswap compresses nothing.
      {"desktop", tree("desktop"),
       {.installed = 32 * kGiB, .free = 8 * kGiB, .active = 12 * kGiB, .inactive = 6 * kGiB, .wired = 2 * kGiB,
        .compressed = 0},
       0},
      {"Inactive missing", treeWith(partial, "meminfo", "MemTotal: 100 kB\nMemFree: 10 kB\nActive: 5 kB\n"), {}, EINVAL},
      {"no /proc", tree("hot"), {}, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = readMemoryClasses(c.root);
    EXPECT_EQ(m.error, c.error);
    EXPECT_EQ(m.value.installed, c.expected.installed);
    EXPECT_EQ(m.value.free, c.expected.free);
    EXPECT_EQ(m.value.active, c.expected.active);
    EXPECT_EQ(m.value.inactive, c.expected.inactive);
    EXPECT_EQ(m.value.wired, c.expected.wired);
    EXPECT_EQ(m.value.compressed, c.expected.compressed);
  }
}

TEST(HostLoad, LoadAveragesAndMachineFactors) {
  struct Case {
    const char* name;
    std::string root;
    std::array<double, 3> load, factor;
    int error;
  } cases[] = {
      // 4 processors, every load below 4: the idle processors 4 - L.
      {"laptop", tree("laptop"), {1.5, 0.75, 0.25}, {2.5, 3.25, 3.75}, 0},
      // 8 processors: a load of 9 leaves each thread 8 / (9 + 1).
      {"desktop", tree("desktop"), {9, 4, 2}, {0.8, 4, 6}, 0},
      {"no /proc", tree("hot"), {}, {}, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto load = readHostLoad(c.root);
    EXPECT_EQ(load.error, c.error);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(load.value.loadAverage[i], c.load[i]);
      EXPECT_DOUBLE_EQ(load.value.machFactor[i], c.factor[i]);
    }
  }
  EXPECT_DOUBLE_EQ(machFactorOf(4, 4), 0.8);  // a full machine: 4 / (4 + 1)
  EXPECT_DOUBLE_EQ(machFactorOf(0, 4), 4);
  EXPECT_DOUBLE_EQ(machFactorOf(1, 0), 0);
}

TEST(HostIdentity, BootTimeAndKernelNames) {
  EXPECT_EQ(readBootTime(tree("laptop")).value, 1700000000);
  EXPECT_EQ(readBootTime(tree("desktop")).value, 1699913600);
  EXPECT_EQ(readBootTime(tree("hot")).error, ENOENT);
  testsupport::TempDir noBtime;
  EXPECT_EQ(readBootTime(treeWith(noBtime, "stat", "cpu  1 2 3 4\n")).error, EINVAL);

  auto id = readKernelIdentity();
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id.value.sysname, "Linux");
  EXPECT_FALSE(id.value.release.empty());
  EXPECT_FALSE(id.value.machine.empty());
}

}  // namespace
