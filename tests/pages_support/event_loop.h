#pragma once
// Running the Qt event loop (and with it the bridged main queue) from a
// test until something holds. Main thread only.
#include <chrono>
#include <functional>

namespace pagetest {

// False when `done` still does not hold after `timeout`.
bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Runs whatever is queued now, and what that queues, for `time`.
void runEventsFor(std::chrono::milliseconds time);

}  // namespace pagetest
