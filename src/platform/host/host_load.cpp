#include "platform/host/host_load.h"

#include <cerrno>

#include "platform/host/host_cpu.h"

namespace platform::host {

Reading<std::array<double, 3>> readLoadAverages(const std::string& root) {
  auto file = readHostFile(hostPath(root, "/proc/loadavg"));
  if (!file.ok()) return {{}, file.error};
  auto w = words(file.value);
  if (w.size() < 3) return {{}, EINVAL};
  std::array<double, 3> load{};
  for (size_t i = 0; i < 3; ++i) {
    auto value = parseReal(w[i]);
    if (!value || *value < 0) return {{}, EINVAL};
    load[i] = *value;
  }
  return {load, 0};
}

double machFactorOf(double load, double processors) {
  if (processors <= 0) return 0;
  return load < processors ? processors - load : processors / (load + 1);
}

Reading<HostLoad> readHostLoad(const std::string& root) {
  auto load = readLoadAverages(root);
  if (!load.ok()) return {{}, load.error};
  auto cpus = readCpuCounts(root);
  if (!cpus.ok()) return {{}, cpus.error};
  HostLoad result;
  result.loadAverage = load.value;
  for (size_t i = 0; i < 3; ++i)
    result.machFactor[i] = machFactorOf(load.value[i], static_cast<double>(cpus.value.logical));
  return {result, 0};
}

}  // namespace platform::host
