#pragma once
// A page's set of refresh timers, each a tag and an interval ("cpu" every
// 2 s...). start() stops whatever set ran before and starts the new one, so
// a page never holds two sets; stop() ends them all. pause() stops a running
// set while its page cannot be seen (its window minimised) and resume()
// starts the same set again; neither does anything otherwise. Every firing
// calls the page's handler with the timer's tag. Owned by its page; main
// thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/status/timer_source.h"

namespace pages::status {

struct RefreshTimer {
  std::string tag;
  std::chrono::milliseconds interval;
};

class RefreshTimers {
 public:
  using Handler = std::function<void(const std::string& tag)>;

  RefreshTimers(TimerSource& source, Handler handler) : source_(source), handler_(std::move(handler)) {}

  void start(const std::vector<RefreshTimer>& timers);
  void stop();
  void pause();
  void resume();
  size_t liveCount() const { return live_.size(); }

 private:
  void launch();

  TimerSource& source_;
  Handler handler_;
  std::vector<RefreshTimer> set_;
  bool paused_ = false;
  std::vector<std::unique_ptr<RepeatingTimer>> live_;
};

}  // namespace pages::status
