#include "pages/status/refresh_timers.h"

namespace pages::status {

void RefreshTimers::start(const std::vector<RefreshTimer>& timers) {
  stop();
  set_ = timers;
  launch();
}

void RefreshTimers::stop() {
  live_.clear();
  set_.clear();
  paused_ = false;
}

void RefreshTimers::pause() {
  if (live_.empty()) return;
  live_.clear();
  paused_ = true;
}

void RefreshTimers::resume() {
  if (!paused_) return;
  paused_ = false;
  launch();
}

void RefreshTimers::launch() {
  for (const auto& timer : set_)
    live_.push_back(source_.start(timer.interval, [this, tag = timer.tag] { handler_(tag); }));
}

}  // namespace pages::status
