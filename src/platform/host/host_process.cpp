#include "platform/host/host_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/host_identity.h"

namespace platform::host {
namespace {

constexpr uint64_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD

std::string procPath(const std::string& root, int64_t pid, const char* file) {
  return hostPath(root, "/proc/" + std::to_string(pid) + "/" + file);
}

CpuArch archOfElfMachine(unsigned machine) {
  switch (machine) {
    case 3: return CpuArch::x86;        // EM_386
    case 62: return CpuArch::x86_64;    // EM_X86_64
    case 40: return CpuArch::arm;       // EM_ARM
    case 183: return CpuArch::arm64;    // EM_AARCH64
    case 20: return CpuArch::powerpc;   // EM_PPC
    case 21: return CpuArch::powerpc64; // EM_PPC64
    default: return CpuArch::unknown;
  }
}

CpuArch archOfMachineName(std::string_view machine) {
  if (machine == "x86_64") return CpuArch::x86_64;
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return CpuArch::x86;
  if (machine == "aarch64" || machine == "arm64") return CpuArch::arm64;
  if (machine.rfind("arm", 0) == 0) return CpuArch::arm;
  if (machine.rfind("ppc64", 0) == 0) return CpuArch::powerpc64;
  if (machine == "ppc") return CpuArch::powerpc;
  return CpuArch::unknown;
}

}  // namespace

Reading<std::vector<int64_t>> readProcessIds(const std::string& root) {
  auto names = listFolder(hostPath(root, "/proc"));
  if (!names.ok()) return {{}, names.error};
  std::vector<int64_t> pids;
  for (const auto& name : names.value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    if (auto pid = parseInteger(name); pid && *pid > 0) pids.push_back(*pid);
  }
  std::sort(pids.begin(), pids.end());
  return {pids, 0};
}

Reading<ProcessRecord> readProcess(const std::string& root, int64_t pid) {
  auto stat = readHostFile(procPath(root, pid, "stat"));
  if (!stat.ok()) return {{}, stat.error};
  // "pid (command) S ppid pgrp session tty tpgid flags ... num_threads ...":
  // the command may hold blanks and parentheses, so it ends at the last ")".
  std::string_view text = stat.value;
  size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {{}, EINVAL};
  auto rest = words(text.substr(close + 1));
  if (rest.size() < 18 || rest[0].size() != 1) return {{}, EINVAL};
  auto ppid = parseInteger(rest[1]), pgid = parseInteger(rest[2]), threads = parseInteger(rest[17]);
  auto flags = parseUnsigned(rest[6]);
  if (!ppid || !pgid || !threads || !flags) return {{}, EINVAL};

  auto status = readHostFile(procPath(root, pid, "status"));
  if (!status.ok()) return {{}, status.error};
  std::optional<uint64_t> uid;
  for (auto line : lines(status.value)) {
    auto w = words(line);
    if (w.size() >= 3 && w[0] == "Uid:") uid = parseUnsigned(w[2]);
  }
  if (!uid || *uid > UINT32_MAX) return {{}, EINVAL};

  std::string_view command = text.substr(open + 1, close - open - 1);
  ProcessRecord record;
  record.pid = pid;
  record.ppid = *ppid;
  record.pgid = *pgid;
  record.uid = static_cast<uint32_t>(*uid);
  record.command = textOfField(command.data(), command.size());
  record.state = rest[0][0];
  record.threads = *threads;
  record.kernelThread = (*flags & kKernelThreadFlag) != 0;
  return {record, 0};
}

Reading<CpuArch> readProcessArch(const std::string& root, int64_t pid) {
  auto record = readProcess(root, pid);
  if (!record.ok()) return {CpuArch::unknown, record.error};
  if (record.value.kernelThread) {
    auto kernel = readKernelIdentity();
    if (!kernel.ok()) return {CpuArch::unknown, kernel.error};
    return {archOfMachineName(kernel.value.machine), 0};
  }
  UniqueFd fd(::open(procPath(root, pid, "exe").c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return {CpuArch::unknown, errno};
  unsigned char header[20];
  ssize_t n;
  do {
    n = ::read(fd.get(), header, sizeof header);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return {CpuArch::unknown, errno};
  if (n < static_cast<ssize_t>(sizeof header) || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' ||
      header[3] != 'F')
    return {CpuArch::unknown, ENOEXEC};
  // e_machine sits at byte 18 in both classes, in the file's byte order.
  bool bigEndian = header[5] == 2;
  unsigned machine = bigEndian ? (header[18] << 8) | header[19] : header[18] | (header[19] << 8);
  return {archOfElfMachine(machine), 0};
}

}  // namespace platform::host
