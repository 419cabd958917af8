#include "platform/host/host_thermal.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform::host {
namespace {

std::vector<std::string> zoneFolders(const std::string& classDir) {
  std::vector<std::string> zones;
  for (const auto& name : listFolder(classDir).value)
    if (name.rfind("thermal_zone", 0) == 0) zones.push_back(classDir + "/" + name);
  return zones;
}

uint32_t levelOf(int64_t temp, const std::string& zone) {
  uint32_t level = kThermalNormal;
  for (int trip = 0;; ++trip) {
    std::string prefix = zone + "/trip_point_" + std::to_string(trip);
    auto type = readHostFile(prefix + "_type");
    if (!type.ok()) break;
    auto tripTemp = readHostFile(prefix + "_temp");
    if (!tripTemp.ok()) continue;
    auto limit = parseInteger(tripTemp.value);
    if (!limit || *limit <= 0 || temp < *limit) continue;
    auto kind = trimmed(type.value);
    if (kind == "critical" || kind == "hot") level = std::max(level, kThermalCrisis);
    if (kind == "passive") level = std::max(level, kThermalDanger);
  }
  return level;
}

}  // namespace

Reading<std::optional<uint32_t>> readThermalWarningLevel(const std::string& root) {
  auto zones = zoneFolders(hostPath(root, "/sys/class/thermal"));
  if (zones.empty()) return {std::nullopt, 0};
  std::optional<uint32_t> level;
  int error = 0;
  for (const auto& zone : zones) {
    auto temp = readHostFile(zone + "/temp");
    std::optional<int64_t> millidegrees = temp.ok() ? parseInteger(temp.value) : std::nullopt;
    if (!millidegrees) {
      error = temp.ok() ? EINVAL : temp.error;
      continue;
    }
    level = std::max(level.value_or(kThermalNormal), levelOf(*millidegrees, zone));
  }
  if (!level) return {std::nullopt, error};
  return {level, 0};
}

}  // namespace platform::host
