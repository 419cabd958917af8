#pragma once
// Processor ticks and processor counts of the host.
#include <cstdint>
#include <string>

#include "platform/host/host_read.h"

namespace platform::host {

// Processor ticks summed over every processor since boot, in the four states
// the samplers know. From the "cpu" line of <root>/proc/stat, whose ten
// columns fold into four:
//
//   state    columns
//   user     user (guest time is already counted in it)
//   nice     nice (guest_nice likewise)
//   system   system + irq + softirq + steal (busy, if not for us)
//   idle     idle + iowait (waiting on a disk is still an idle processor)
//
// Older kernels write fewer columns; the missing ones count as 0.
struct CpuTicks {
  uint64_t user = 0;
  uint64_t system = 0;
  uint64_t idle = 0;
  uint64_t nice = 0;
  bool operator==(const CpuTicks&) const = default;
};

Reading<CpuTicks> readCpuTicks(const std::string& root);

// Processor counts from <root>/proc/cpuinfo, which lists the online logical
// processors: `logical` counts its "processor" entries; `physical` counts the
// distinct ("physical id", "core id") pairs, or equals `logical` where the
// kernel does not describe the topology (most ARM machines). Where cpuinfo
// has no such entries (its layout differs on some architectures), both are
// the length of the online list in /sys/devices/system/cpu/online, which is
// what sysconf(_SC_NPROCESSORS_ONLN) counts.
struct CpuCounts {
  int64_t physical = 0;
  int64_t logical = 0;
};

Reading<CpuCounts> readCpuCounts(const std::string& root);

}  // namespace platform::host
