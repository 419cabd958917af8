#include "helper/time_countdown.h"

#include <mutex>

#include "helper/helper_log.h"

namespace helper {

struct TimeCountdown::State {
  std::mutex mutex;
  int64_t currentTime = 0;
  uint64_t generation = 0;  // bumped by every restart and stop
};

TimeCountdown::TimeCountdown(std::chrono::milliseconds tick) : tick_(tick), state_(std::make_shared<State>()) {}

TimeCountdown::~TimeCountdown() { stop(); }

void TimeCountdown::startTimeOut(int64_t second, const std::string& fileName, OverTimeHandle overTimeHandle) {
  log("startTimeOut," + fileName);
  uint64_t generation;
  {
    std::lock_guard lock(state_->mutex);
    generation = ++state_->generation;
    state_->currentTime = 0;
  }
  if (timer_) timer_->cancel();
  if (!currentQueue_) currentQueue_ = platform::dispatch::makeSerialQueue("helperToolTimeCountdown");
  auto tick = [state = state_, generation, second, fileName, handler = std::move(overTimeHandle)] {
    // All under the lock, so that nothing of an old count happens once a
    // restart or stop has returned.
    std::lock_guard lock(state->mutex);
    if (state->generation != generation) return;
    int64_t count = ++state->currentTime;
    log("currentTime:" + std::to_string(count));
    if (count >= second && handler) handler(fileName);
  };
  timer_ = platform::dispatch::Timer::repeating(currentQueue_, tick_, std::move(tick));
}

void TimeCountdown::stop() {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
  }
  if (timer_) timer_->cancel();
  timer_.reset();
}

int64_t TimeCountdown::currentTime() const {
  std::lock_guard lock(state_->mutex);
  return state_->currentTime;
}

}  // namespace helper
