#include "pages/status/refresh_timers.h"

namespace pages::status {

void RefreshTimers::start(const std::vector<RefreshTimer>& timers) {
  stop();
  for (const auto& timer : timers)
    live_.push_back(source_.start(timer.interval, [this, tag = timer.tag] { handler_(tag); }));
}

}  // namespace pages::status
