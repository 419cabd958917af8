#pragma once
// The host's processes, from the numbered folders of <root>/proc.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_read.h"

namespace platform::host {

// The process ids in <root>/proc, in ascending order.
Reading<std::vector<int64_t>> readProcessIds(const std::string& root);

// What <root>/proc/<pid>/stat and status say of one process.
struct ProcessRecord {
  int64_t pid = 0;
  int64_t ppid = 0;
  int64_t pgid = 0;
  uint32_t uid = 0;     // effective user id
  std::string command;  // the kernel's short name (at most 15 bytes), as UTF-8
  char state = 0;       // the kernel's state letter: R, S, D, T, Z, I, ...
  int64_t threads = 0;
  bool kernelThread = false;
};

// Fails (ENOENT) for a process that has gone, or (EINVAL) for a record that
// does not parse.
Reading<ProcessRecord> readProcess(const std::string& root, int64_t pid);

enum class CpuArch { unknown, x86, x86_64, arm, arm64, powerpc, powerpc64 };

// The processor architecture a process runs as: its executable's ELF machine
// (reading it takes the right to inspect the process, so other users'
// processes fail with EACCES unless we are root); a kernel thread, which has
// no executable, runs as the kernel does (uname's machine).
Reading<CpuArch> readProcessArch(const std::string& root, int64_t pid);

}  // namespace platform::host
