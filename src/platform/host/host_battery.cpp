#include "platform/host/host_battery.h"

#include <fcntl.h>

#include <cstdlib>

namespace platform::host {
namespace {

// One family of capacity attributes; see the header.
struct Family {
  const char* now;
  const char* full;
  const char* design;
  const char* rate;
};
constexpr Family kCharge{"charge_now", "charge_full", "charge_full_design", "current_now"};
constexpr Family kEnergy{"energy_now", "energy_full", "energy_full_design", "power_now"};

std::optional<std::string> textIn(const std::string& folder, const char* name) {
  auto file = readHostFile(folder + "/" + name);
  if (!file.ok()) return std::nullopt;
  return std::string(trimmed(file.value));
}

std::optional<std::string> textAt(int folder, const char* name) {
  if (folder < 0) return std::nullopt;
  auto file = readHostFileAt(folder, name);
  if (!file.ok()) return std::nullopt;
  return std::string(trimmed(file.value));
}

std::optional<int64_t> integerAt(int folder, const char* name) {
  auto text = textAt(folder, name);
  return text ? parseInteger(*text) : std::nullopt;
}

// Nothing when the battery reports only a percentage.
const Family* familyAt(int folder) {
  for (const Family* family : {&kCharge, &kEnergy})
    if (integerAt(folder, family->now) && integerAt(folder, family->full)) return family;
  return nullptr;
}

// System supplies only: a peripheral's battery or charger says "Device".
bool isSystemSupply(const std::string& folder) { return textIn(folder, "scope").value_or("") != "Device"; }

}  // namespace

std::optional<BatteryService> BatteryService::open(const std::string& root) {
  std::string supplies = hostPath(root, "/sys/class/power_supply");
  for (const auto& name : listFolder(supplies).value) {
    std::string folder = supplies + "/" + name;
    if (textIn(folder, "type").value_or("") != "Battery" || !isSystemSupply(folder)) continue;
    if (textIn(folder, "present").value_or("1") == "0") continue;
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) return BatteryService(std::move(supplies), std::move(fd));
  }
  return std::nullopt;
}

std::optional<std::string> BatteryService::textAttribute(const char* name) const {
  return textAt(folder_.get(), name);
}

std::optional<int64_t> BatteryService::attribute(const char* name) const { return integerAt(folder_.get(), name); }

std::optional<int64_t> BatteryService::integerProperty(std::string_view name) const {
  const Family* family = familyAt(folder_.get());
  auto milli = [&](const char* attr) -> std::optional<int64_t> {
    auto micro = attribute(attr);
    return micro ? std::optional<int64_t>(*micro / 1000) : std::nullopt;
  };
  if (name == "CurrentCapacity") return family ? milli(family->now) : attribute("capacity");
  if (name == "MaxCapacity") return family ? milli(family->full) : std::optional<int64_t>(100);
  if (name == "DesignCapacity") return family ? milli(family->design) : std::optional<int64_t>(100);
  if (name == "CycleCount") return attribute("cycle_count");
  if (name == "TimeRemaining") return timeRemaining();
  return std::nullopt;
}

std::optional<bool> BatteryService::flagProperty(std::string_view name) const {
  if (name == "ExternalConnected") return externalPower();
  auto status = textAttribute("status");
  if (!status) return std::nullopt;
  if (name == "FullyCharged") return *status == "Full";
  if (name == "IsCharging") return *status == "Charging";
  return std::nullopt;
}

std::optional<double> BatteryService::realProperty(std::string_view name) const {
  if (name != "Temperature") return std::nullopt;
  auto tenths = attribute("temp");
  if (!tenths) return std::nullopt;
  return static_cast<double>(*tenths) * 10.0;
}

std::optional<int64_t> BatteryService::timeRemaining() const {
  auto status = textAttribute("status");
  if (!status) return kTimeRemainingUnknown;
  if (*status == "Full" || *status == "Not charging") return 0;
  bool discharging = *status == "Discharging";
  if (!discharging && *status != "Charging") return kTimeRemainingUnknown;

  auto clamp = [](int64_t minutes) { return minutes >= kTimeRemainingUnknown ? kTimeRemainingUnknown : minutes; };
  if (auto seconds = attribute(discharging ? "time_to_empty_now" : "time_to_full_now"); seconds && *seconds > 0)
    return clamp(*seconds / 60);

  const Family* family = familyAt(folder_.get());
  if (!family) return kTimeRemainingUnknown;
  auto now = attribute(family->now), full = attribute(family->full), rate = attribute(family->rate);
  // Some drivers sign the current by direction; only its size matters here.
  if (!now || !full || !rate || *rate == 0) return kTimeRemainingUnknown;
  int64_t toGo = discharging ? *now : *full - *now;
  if (toGo < 0) toGo = 0;
  return clamp(toGo * 60 / std::llabs(*rate));
}

bool BatteryService::externalPower() const {
  bool listed = false;
  for (const auto& name : listFolder(supplies_).value) {
    std::string folder = supplies_ + "/" + name;
    auto type = textIn(folder, "type");
    if (!type || *type == "Battery" || !isSystemSupply(folder)) continue;
    listed = true;
    if (textIn(folder, "online").value_or("0") == "1") return true;
  }
  if (listed) return false;
  auto status = textAttribute("status");
  return status && *status != "Discharging";
}

}  // namespace platform::host
