#include "metrics/process_info.h"

#include "metrics/host_root.h"
#include "metrics/sampler_log.h"
#include "platform/host/host_process.h"

namespace metrics {
namespace host = ::platform::host;

int32_t ProcessAPI::statusOf(char state) {
  switch (state) {
    case 'R': return SRUN;
    case 'S': case 'D': case 'I': return SSLEEP;
    case 'T': case 't': return SSTOP;
    case 'Z': case 'X': case 'x': return SZOMB;
    default: return 0;
  }
}

int32_t ProcessAPI::arch(int64_t pid) {
  auto read = host::readProcessArch(hostRoot(), pid);
  if (!read.ok()) {
    // The failed call's result, as the kernel query it stands in for gives it.
    printSamplerLine("ERROR", __FILE__, "arch(pid:):" + std::to_string(__LINE__) + " - " + std::to_string(-1));
    return CPU_TYPE_ANY;
  }
  switch (read.value) {
    case host::CpuArch::x86: return CPU_TYPE_X86;
    case host::CpuArch::x86_64: return CPU_TYPE_X86_64;
    case host::CpuArch::arm: return CPU_TYPE_ARM;
    case host::CpuArch::arm64: return CPU_TYPE_ARM64;
    case host::CpuArch::powerpc: return CPU_TYPE_POWERPC;
    case host::CpuArch::powerpc64: return CPU_TYPE_POWERPC64;
    case host::CpuArch::unknown: return CPU_TYPE_ANY;
  }
  return CPU_TYPE_ANY;
}

std::vector<ProcessInfo> ProcessAPI::list() {
  std::string root = hostRoot();
  std::vector<ProcessInfo> processes;
  auto pids = host::readProcessIds(root);
  if (!pids.ok()) {
    printSamplerLine("ERROR", __FILE__, "list() - Need root - kern_return_t: " + std::to_string(pids.error));
    return processes;
  }
  for (int64_t pid : pids.value) {
    auto read = host::readProcess(root, pid);
    if (!read.ok()) continue;
    const auto& p = read.value;
    processes.emplace_back(p.pid, p.ppid, p.pgid, static_cast<int64_t>(p.uid), p.command, arch(pid), statusOf(p.state));
  }
  return processes;
}

}  // namespace metrics
