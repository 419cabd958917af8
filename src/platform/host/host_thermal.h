#pragma once
// The host's thermal warning level, from the thermal zones below
// <root>/sys/class/thermal.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/host_read.h"

namespace platform::host {

// Warning levels as power management publishes them.
inline constexpr uint32_t kThermalNormal = 0;
inline constexpr uint32_t kThermalDanger = 5;   // the kernel is throttling
inline constexpr uint32_t kThermalCrisis = 10;  // shutdown is near

// The highest level over the zones, each zone judged by the trip points its
// temperature has reached:
//
//   trip type reached     level
//   critical or hot       Crisis (the kernel powers off at critical)
//   passive               Danger (the kernel slows the processors)
//   active or none        Normal (at most a fan runs faster)
//
// A trip point at or below 0 °C is treated as unset. The value is absent when
// the host has no thermal zone (nothing is published). Zones whose
// temperature cannot be read are left out (a wireless card's zone answers
// ENODATA while its interface is down); when no zone can be read the reading
// fails with the last zone's errno.
Reading<std::optional<uint32_t>> readThermalWarningLevel(const std::string& root);

}  // namespace platform::host
