#pragma once
// Load averages and the machine factor of the host.
#include <array>
#include <string>

#include "platform/host/host_read.h"

namespace platform::host {

// The one-, five- and fifteen-minute load averages, from <root>/proc/loadavg.
Reading<std::array<double, 3>> readLoadAverages(const std::string& root);

// The machine factor: the processing power a new thread would find, in
// processors, one value per load average. This kernel does not keep it, so it
// is derived from the load average L and the logical processor count n, the
// way the kernels that keep it define it: the processors left idle, n - L,
// while the load is below n; once it is not, the share each runnable thread
// gets of the n processors, n / (L + 1).
double machFactorOf(double load, double processors);

struct HostLoad {
  std::array<double, 3> loadAverage{};
  std::array<double, 3> machFactor{};
};

// Load averages and machine factors; fails when either /proc/loadavg or
// /proc/cpuinfo cannot be read.
Reading<HostLoad> readHostLoad(const std::string& root);

}  // namespace platform::host
