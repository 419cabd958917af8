// The machine's names from the firmware and the memory installed.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/host/host_memory.h"
#include "platform/host/host_model.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::host;

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(HostModel, NamesFromTheDmiTable) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // below sys/class/dmi/id
    MachineModel expected;
  } cases[] = {
      {"all three", {{"sys_vendor", "Dell Inc.\n"}, {"product_name", "XPS 13 9310\n"}, {"product_version", " 1.0 \n"}},
       {"Dell Inc.", "XPS 13 9310", "1.0"}},
      {"placeholders left unfilled",
       {{"sys_vendor", "System manufacturer\n"},
        {"product_name", "To Be Filled By O.E.M.\n"},
        {"product_version", "default STRING\n"}},
       {"", "", ""}},
      {"only a product", {{"product_name", "Standard PC (Q35 + ICH9, 2009)\n"}}, {"", "Standard PC (Q35 + ICH9, 2009)", ""}},
      {"no table", {}, {"", "", ""}},
      {"blank files", {{"sys_vendor", "\n"}, {"product_name", "   \n"}}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    dir.makeDir("sys/class");
    for (const auto& [file, text] : c.files) dir.writeFile("sys/class/dmi/id/" + file, text);
    const MachineModel model = readMachineModel(dir.str());
    EXPECT_EQ(model.vendor, c.expected.vendor);
    EXPECT_EQ(model.product, c.expected.product);
    EXPECT_EQ(model.version, c.expected.version);
  }
}

TEST(HostMemory, InstalledIsTheOnlineBlocksNotMemTotal) {
  // 16 GiB installed, of which the kernel manages 15.53 GiB (MemTotal).
  const std::string meminfo16 = "MemTotal:       16284672 kB\nMemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\n";
  struct Case {
    const char* name;
    std::string meminfo;      // empty: no /proc/meminfo
    const char* blockSize;    // nullptr: no memory folder
    int online, offline;      // memory blocks by state
    uint64_t expected;
    int error;
  } cases[] = {
      {"128 blocks of 128 MiB", meminfo16, "8000000\n", 128, 0, 16 * kGiB, 0},
      {"offline blocks do not count", meminfo16, "8000000\n", 120, 8, 15 * kGiB, 0},
      {"2 GiB blocks of a large machine", meminfo16, "80000000\n", 8, 0, 16 * kGiB, 0},
      {"blocks answer without meminfo", "", "8000000\n", 16, 0, 2 * kGiB, 0},
      {"a block size but no blocks: MemTotal rounded up to it", meminfo16, "8000000\n", 0, 0, 125 * 128 * kMiB, 0},
      {"no memory folder: MemTotal rounded up to whole GiB", meminfo16, nullptr, 0, 0, 16 * kGiB, 0},
      {"a small machine: to 128 MiB", "MemTotal: 1470000 kB\nMemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\n", nullptr, 0,
       0, 1536 * kMiB, 0},
      {"a whole MemTotal stays", "MemTotal: 33554432 kB\nMemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\n", nullptr, 0, 0,
       32 * kGiB, 0},
      {"an unreadable block size is no block size", meminfo16, "0x8z\n", 128, 0, 16 * kGiB, 0},
      {"nothing to read", "", nullptr, 0, 0, 0, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    dir.makeDir("proc");
    if (!c.meminfo.empty()) dir.writeFile("proc/meminfo", c.meminfo);
    if (c.blockSize) {
      dir.writeFile("sys/devices/system/memory/block_size_bytes", c.blockSize);
      dir.writeFile("sys/devices/system/memory/auto_online_blocks", "online\n");
      int number = 0;
      for (int i = 0; i < c.online + c.offline; ++i, number += (i % 7 == 0 ? 3 : 1)) {
        const std::string block = "sys/devices/system/memory/memory" + std::to_string(number);
        // Boot memory of some kernels has no "online" switch, only its state.
        if (i == 0)
          dir.writeFile(block + "/state", "online\n");
        else
          dir.writeFile(block + "/online", i < c.online ? "1\n" : "0\n");
      }
    }
    const auto installed = readInstalledMemory(dir.str());
    EXPECT_EQ(installed.error, c.error);
    EXPECT_EQ(installed.value, c.expected);
  }
}

}  // namespace
