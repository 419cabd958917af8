#pragma once
// The processor power limit: how much of its speed and scheduler time the
// host's power management currently allows.
#include <cstdint>
#include <string>

#include "platform/host/host_read.h"

namespace platform::host {

// Derived from cpufreq below <root>/sys/devices/system/cpu:
//
//   figure          derivation
//   speedLimit      percent of the top speed allowed: scaling_max_freq over
//                   cpuinfo_max_freq of each online processor that has a
//                   cpufreq folder, averaged and rounded to a whole percent;
//                   100 when none has one (nothing scales the speed)
//   availableCpus   the processors in the "online" list
//   schedulerLimit  100: this kernel puts no host-wide cap on scheduler time
//
// Fails when the "online" list cannot be read. A processor whose cpufreq
// files cannot be read is left out of the average.
struct PowerLimit {
  double speedLimit = 0;
  int64_t availableCpus = 0;
  double schedulerLimit = 0;
};

Reading<PowerLimit> readPowerLimit(const std::string& root);

}  // namespace platform::host
