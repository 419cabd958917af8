#pragma once
// Main-thread CPU time of a repeated step, for the page benchmarks: each
// round is timed with CLOCK_THREAD_CPUTIME_ID (so time spent waiting for
// another thread does not count), then Qt runs what arrived meanwhile.
// Prints the mean and the worst round.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>

namespace bench {

inline double threadMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

inline void measure(const char* name, int rounds, const std::function<void()>& tick) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    const double start = threadMicros();
    tick();
    times.push_back(threadMicros() - start);
    QCoreApplication::processEvents();  // readings from other threads arrive between rounds
  }
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("%-28s mean %8.1f us   worst %8.1f us\n", name, sum / rounds,
              *std::max_element(times.begin(), times.end()));
}

}  // namespace bench
