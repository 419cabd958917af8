#include "platform/host/host_cpu.h"

#include <cerrno>
#include <set>
#include <utility>

namespace platform::host {

Reading<CpuTicks> readCpuTicks(const std::string& root) {
  auto file = readHostFile(hostPath(root, "/proc/stat"));
  if (!file.ok()) return {{}, file.error};
  for (auto line : lines(file.value)) {
    auto w = words(line);
    if (w.empty() || w[0] != "cpu") continue;
    uint64_t column[10] = {};
    for (size_t i = 1; i < w.size() && i <= 10; ++i) {
      auto value = parseUnsigned(w[i]);
      if (!value) return {{}, EINVAL};
      column[i - 1] = *value;
    }
    if (w.size() < 5) return {{}, EINVAL};  // user, nice, system, idle at least
    CpuTicks ticks;
    ticks.user = column[0];
    ticks.nice = column[1];
    ticks.system = column[2] + column[5] + column[6] + column[7];
    ticks.idle = column[3] + column[4];
    return {ticks, 0};
  }
  return {{}, EINVAL};
}

Reading<CpuCounts> readCpuCounts(const std::string& root) {
  auto file = readHostFile(hostPath(root, "/proc/cpuinfo"));
  if (!file.ok()) return {{}, file.error};
  int64_t logical = 0;
  std::set<std::pair<std::string, std::string>> cores;
  std::string physicalId, coreId;
  bool topology = true;
  // Entries are separated by blank lines; the last one may lack it.
  auto endEntry = [&] {
    if (physicalId.empty() || coreId.empty()) {
      topology = false;
    } else {
      cores.emplace(physicalId, coreId);
    }
    physicalId.clear();
    coreId.clear();
  };
  bool inEntry = false;
  for (auto line : lines(file.value)) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (trimmed(line).empty() && inEntry) {
        endEntry();
        inEntry = false;
      }
      continue;
    }
    auto key = trimmed(line.substr(0, colon));
    auto value = trimmed(line.substr(colon + 1));
    if (key == "processor") {
      if (inEntry) endEntry();
      inEntry = true;
      ++logical;
    } else if (key == "physical id") {
      physicalId = value;
    } else if (key == "core id") {
      coreId = value;
    }
  }
  if (inEntry) endEntry();
  if (logical == 0) {
    auto online = readHostFile(hostPath(root, "/sys/devices/system/cpu/online"));
    auto cpus = online.ok() ? parseCpuList(online.value) : std::nullopt;
    if (!cpus) return {{}, EINVAL};
    auto count = static_cast<int64_t>(cpus->size());
    return {{count, count}, 0};
  }
  CpuCounts counts;
  counts.logical = logical;
  counts.physical = topology ? static_cast<int64_t>(cores.size()) : logical;
  return {counts, 0};
}

}  // namespace platform::host
