// Identity, uptime, power-limit and thermal readers of System.
#include <ctime>
#include <string>

#include "metrics/host_root.h"
#include "metrics/sampler_log.h"
#include "metrics/system_info.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_model.h"
#include "platform/host/host_power.h"
#include "platform/host/host_thermal.h"

namespace metrics {
namespace host = ::platform::host;

std::string_view System::rawValue(ThermalLevel level) {
  switch (level) {
    case ThermalLevel::Normal: return "Normal";
    case ThermalLevel::Danger: return "Danger";
    case ThermalLevel::Crisis: return "Crisis";
    case ThermalLevel::NotPublished: return "Not Published";
    case ThermalLevel::Unknown: return "Unknown";
  }
  return "Unknown";
}

std::optional<System::ThermalLevel> System::thermalLevelFromRawValue(std::string_view raw) {
  for (auto level : {ThermalLevel::Normal, ThermalLevel::Danger, ThermalLevel::Crisis, ThermalLevel::NotPublished,
                     ThermalLevel::Unknown})
    if (rawValue(level) == raw) return level;
  return std::nullopt;
}

System::ThermalLevel System::thermalLevelOf(uint32_t warningLevel) {
  switch (warningLevel) {
    case host::kThermalNormal: return ThermalLevel::Normal;
    case host::kThermalDanger: return ThermalLevel::Danger;
    case host::kThermalCrisis: return ThermalLevel::Crisis;
    default: return ThermalLevel::Unknown;
  }
}

std::string System::platform() { return host::readKernelIdentity().value.machine; }

std::string System::model() { return host::modelIdentifier(hostRoot()); }

System::Identity System::uname() {
  auto id = host::readKernelIdentity().value;
  return {std::move(id.sysname), std::move(id.nodename), std::move(id.release), std::move(id.version),
          std::move(id.machine)};
}

System::Uptime System::uptimeOf(int64_t seconds) {
  Uptime up;
  up.days = seconds / 86400;
  int64_t rest = seconds % 86400;
  up.hrs = rest / 3600;
  rest %= 3600;
  up.mins = rest / 60;
  up.secs = rest % 60;
  return up;
}

System::Uptime System::uptime() {
  auto boot = host::readBootTime(hostRoot());
  if (!boot.ok()) {
    printSamplerLine("ERROR", __FILE__, "uptime() - errno = " + std::to_string(boot.error));
    return {};
  }
  return uptimeOf(static_cast<int64_t>(std::time(nullptr)) - boot.value);
}

System::PowerLimit System::CPUPowerLimit() {
  auto limit = host::readPowerLimit(hostRoot());
  if (!limit.ok()) {
    printSamplerLine("ERROR", __FILE__, "CPUPowerLimit() - kern_result_t = " + std::to_string(limit.error));
    return {};
  }
  return {limit.value.speedLimit, limit.value.availableCpus, limit.value.schedulerLimit};
}

System::ThermalLevel System::thermalLevel() {
  auto level = host::readThermalWarningLevel(hostRoot());
  if (!level.ok()) {
    // Not knowing is not the same as being cool.
    printSamplerLine("ERROR", __FILE__, "thermalLevel() - kern_result_t = " + std::to_string(level.error));
    return ThermalLevel::Unknown;
  }
  if (!level.value) return ThermalLevel::NotPublished;
  return thermalLevelOf(*level.value);
}

}  // namespace metrics
