#pragma once
// Installed memory and memory use by class, from <root>/proc/meminfo.
#include <cstdint>
#include <string>

#include "platform/host/host_read.h"

namespace platform::host {

// Bytes per class. The classes are those of a paging kernel with a memory
// compressor; this kernel's counters fold into them without overlap:
//
//   class        meminfo fields                          why
//   free         MemFree                                 never used since it was freed
//   active       Active                                  recently used pages, anonymous and file
//   inactive     Inactive                                pages first in line for reclaim
//   wired        Unevictable + Slab + KernelStack        cannot be paged out or reclaimed
//                + PageTables                            without the kernel's own work
//   compressed   Zswap                                   the compressed pool (0 without zswap)
//
// `installed` is MemTotal: the memory the kernel manages.
struct MemoryClasses {
  uint64_t installed = 0;
  uint64_t free = 0;
  uint64_t active = 0;
  uint64_t inactive = 0;
  uint64_t wired = 0;
  uint64_t compressed = 0;
};

// Fails (EINVAL) when MemTotal, MemFree, Active or Inactive is missing; the
// other fields count as 0 when a kernel does not write them.
Reading<MemoryClasses> readMemoryClasses(const std::string& root);

// The memory installed, as the kernel sees it: its online memory blocks
// (<root>/sys/devices/system/memory/memory*/online) times their size
// (block_size_bytes, hexadecimal). MemTotal leaves out what firmware and
// kernel reserve, so a 16 GiB machine has less than 16 GiB of it; where no
// block is listed, MemTotal rounded up to the block size answers instead
// (without the folder: to whole GiB, or 128 MiB below 4 GiB). Fails as
// readMemoryClasses() does when it needs MemTotal and cannot have it.
Reading<uint64_t> readInstalledMemory(const std::string& root);

}  // namespace platform::host
