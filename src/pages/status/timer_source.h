#pragma once
// Where the status pages get their repeating timers: Qt timers on the main
// thread in the product, a clock the test moves by hand in tests. A timer
// fires until the handle that start() returned is destroyed. Main thread
// only.
#include <chrono>
#include <functional>
#include <memory>

namespace pages::status {

class RepeatingTimer {
 public:
  virtual ~RepeatingTimer() = default;
};

class TimerSource {
 public:
  virtual ~TimerSource() = default;
  virtual std::unique_ptr<RepeatingTimer> start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
};

// QTimer on the calling (main) thread's event loop. Stateless, lives for the
// run.
TimerSource& qtTimers();

}  // namespace pages::status
