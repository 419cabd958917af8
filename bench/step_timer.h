#pragma once
// One timed step of a page benchmark: runs it once and prints its name and
// wall-clock time in milliseconds, one line per step.
#include <chrono>
#include <cstdio>

namespace bench {

template <class F>
void timed(const char* what, F&& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-52s %10.1f ms\n", what, ms);
}

}  // namespace bench
