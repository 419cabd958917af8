#include "platform/host/host_power.h"

#include <cerrno>
#include <cmath>

namespace platform::host {

Reading<PowerLimit> readPowerLimit(const std::string& root) {
  const std::string base = hostPath(root, "/sys/devices/system/cpu");
  auto online = readHostFile(base + "/online");
  if (!online.ok()) return {{}, online.error};
  auto cpus = parseCpuList(online.value);
  if (!cpus) return {{}, EINVAL};

  double ratioSum = 0;
  int scaled = 0;
  for (uint64_t cpu : *cpus) {
    std::string dir = base + "/cpu" + std::to_string(cpu) + "/cpufreq/";
    auto allowed = readHostFile(dir + "scaling_max_freq");
    auto top = readHostFile(dir + "cpuinfo_max_freq");
    if (!allowed.ok() || !top.ok()) continue;
    auto a = parseUnsigned(allowed.value), t = parseUnsigned(top.value);
    if (!a || !t || *t == 0) continue;
    ratioSum += static_cast<double>(*a) / static_cast<double>(*t);
    ++scaled;
  }
  PowerLimit limit;
  limit.speedLimit = scaled == 0 ? 100.0 : std::round(ratioSum / scaled * 100.0);
  limit.availableCpus = static_cast<int64_t>(cpus->size());
  limit.schedulerLimit = 100.0;
  return {limit, 0};
}

}  // namespace platform::host
