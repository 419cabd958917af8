#pragma once
// The processes of the machine, one record each.
#include <cstdint>
#include <string>
#include <vector>

namespace metrics {

// Mach processor types, which `ProcessInfo::arch` carries.
inline constexpr int32_t CPU_TYPE_ANY = -1;
inline constexpr int32_t CPU_TYPE_X86 = 7;
inline constexpr int32_t CPU_TYPE_I386 = CPU_TYPE_X86;
inline constexpr int32_t CPU_TYPE_X86_64 = CPU_TYPE_X86 | 0x1000000;
inline constexpr int32_t CPU_TYPE_ARM = 12;
inline constexpr int32_t CPU_TYPE_ARM64 = CPU_TYPE_ARM | 0x1000000;
inline constexpr int32_t CPU_TYPE_POWERPC = 18;
inline constexpr int32_t CPU_TYPE_POWERPC64 = CPU_TYPE_POWERPC | 0x1000000;

// BSD process states, which `ProcessInfo::status` carries. The kernel's state
// letters map onto them: R running; S, D and I sleeping (interruptibly or
// not, or idle); T and t stopped (by a signal or a tracer); Z, X and x
// zombie or dying. Any other letter gives 0.
inline constexpr int32_t SIDL = 1;
inline constexpr int32_t SRUN = 2;
inline constexpr int32_t SSLEEP = 3;
inline constexpr int32_t SSTOP = 4;
inline constexpr int32_t SZOMB = 5;

// One process. Only `status` changes after it is made.
struct ProcessInfo {
  ProcessInfo(int64_t pid, int64_t ppid, int64_t pgid, int64_t uid, std::string command, int32_t arch,
              int32_t status)
      : pid(pid), ppid(ppid), pgid(pgid), uid(uid), command(std::move(command)), arch(arch), status(status) {}

  const int64_t pid;
  const int64_t ppid;
  const int64_t pgid;
  const int64_t uid;  // effective user id, never negative
  const std::string command;
  const int32_t arch;  // a CPU_TYPE_*; CPU_TYPE_ANY when it cannot be read
  int32_t status;
};

// Lists the processes. Stateless; any thread.
class ProcessAPI {
 public:
  // One record per process, by ascending pid; a process that goes away (or
  // whose record cannot be read) while the list is made is left out. Empty,
  // after one printed line, when the process table cannot be read.
  static std::vector<ProcessInfo> list();

  // The state letter's BSD code (see above).
  static int32_t statusOf(char state);

 private:
  static int32_t arch(int64_t pid);
};

}  // namespace metrics
