#pragma once
// The machine's battery as a source of named properties, read fresh on every
// call from its folder below <root>/sys/class/power_supply.
//
// A `BatteryService` holds the battery folder open from open() until close()
// or its destruction; move it, do not copy it. Property reads answer nothing
// for a property this battery does not report.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_read.h"

namespace platform::host {

// Returned by "TimeRemaining" when the time cannot be known yet.
inline constexpr int64_t kTimeRemainingUnknown = 65535;

// Properties, by the names the samplers ask for, and how each is derived from
// the kernel's power-supply attributes. Capacities come from one family of
// attributes: charge_* (µAh, given in mAh) when charge_now and charge_full are
// there, else energy_* (µWh, given in mWh), else the capacity percentage
// (current = capacity, maximum and design = 100).
//
//   property            derivation
//   CurrentCapacity     charge_now | energy_now | capacity
//   MaxCapacity         charge_full | energy_full | 100
//   DesignCapacity      charge_full_design | energy_full_design | 100
//   CycleCount          cycle_count
//   DesignCycleCount9C  none: no kernel keeps the design cycle count
//   ExternalConnected   a non-battery supply (mains, USB) of the system is
//                       online; with no such supply listed, the battery's
//                       status is anything but "Discharging"
//   FullyCharged        status "Full"
//   IsCharging          status "Charging"
//   TimeRemaining       minutes to empty while discharging, to full while
//                       charging: time_to_empty_now / time_to_full_now when
//                       the driver gives them, else the charge (or energy) to
//                       go over the present current (or power); 0 when "Full"
//                       or "Not charging"; kTimeRemainingUnknown otherwise
//                       (no rate yet, unknown status, or 65535 minutes or more)
//   Temperature         temp (tenths of °C) in hundredths of °C
class BatteryService {
 public:
  // The first system battery by folder name: type "Battery", scope not
  // "Device" (a mouse's or headset's battery), present not "0". Nothing
  // when there is none.
  static std::optional<BatteryService> open(const std::string& root);

  BatteryService(BatteryService&&) = default;
  BatteryService& operator=(BatteryService&&) = default;

  // Lets the folder go; the errno of the close, 0 on success.
  int close() { return folder_.reset(); }

  std::optional<int64_t> integerProperty(std::string_view name) const;
  std::optional<bool> flagProperty(std::string_view name) const;
  std::optional<double> realProperty(std::string_view name) const;

 private:
  BatteryService(std::string supplies, UniqueFd folder)
      : supplies_(std::move(supplies)), folder_(std::move(folder)) {}

  std::optional<int64_t> attribute(const char* name) const;
  std::optional<std::string> textAttribute(const char* name) const;
  std::optional<int64_t> timeRemaining() const;
  bool externalPower() const;

  std::string supplies_;  // the power_supply folder, for the other supplies
  UniqueFd folder_;       // this battery's folder
};

}  // namespace platform::host
