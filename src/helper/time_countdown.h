#pragma once
// The watchdog of one request. The request restarts it for every file it
// takes in hand; it then counts the seconds that file has been in hand, logs
// each count ("currentTime:N") and, once the count reaches the limit given at
// the restart, calls the handler on that tick and every later one. It only
// watches: it never ends a request or reports anything for it.
//
// Owned by the request that runs it, and used from that request's thread
// only; ticks come on its own serial queue "helperToolTimeCountdown". It stops
// when stopped or destroyed, and a restart replaces count, limit and handler:
// once stop() or startTimeOut() has returned, no earlier tick logs or calls a
// handler any more.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/dispatch.h"

namespace helper {

class TimeCountdown {
 public:
  using OverTimeHandle = std::function<void(const std::string& fileName)>;

  // `tick` is one second in the product; tests shorten it.
  explicit TimeCountdown(std::chrono::milliseconds tick = std::chrono::seconds(1));
  ~TimeCountdown();
  TimeCountdown(const TimeCountdown&) = delete;
  TimeCountdown& operator=(const TimeCountdown&) = delete;

  // Logs "startTimeOut," and the file name, then counts from 0 again, one
  // tick at a time, against `second` ticks. The handler runs on the tick
  // queue and must not restart or stop this watchdog.
  void startTimeOut(int64_t second, const std::string& fileName, OverTimeHandle overTimeHandle = {});
  void stop();
  int64_t currentTime() const;

 private:
  struct State;
  std::chrono::milliseconds tick_;
  std::shared_ptr<State> state_;
  platform::dispatch::QueuePtr currentQueue_;
  std::unique_ptr<platform::dispatch::Timer> timer_;
};

}  // namespace helper
