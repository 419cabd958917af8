/*
 * Runs the watchdog with 5 ms ticks and checks its count, its log on standard error and its
 * handler calls. The handler runs while the test thread waits, so the counters are atomic and the
 * tests poll them up to a generous deadline. Standard error is captured before the first start, as
 * the log begins there.
 */
#include "helper/time_countdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()>& pred) {
  for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return pred();
}

}  // namespace

TEST(TimeCountdown, CountsTicksLogsThemAndCallsTheHandlerFromTheLimitOn) {
  testing::internal::CaptureStderr();
  std::atomic<int> calls{0};
  std::string handled;
  {
    helper::TimeCountdown watchdog(5ms);
    watchdog.startTimeOut(3, "/tmp/a%sb", [&](const std::string& name) {
      handled = name;
      ++calls;
    });
    ASSERT_TRUE(waitFor([&] { return calls >= 2; }));
    watchdog.stop();
    // With a limit of 3 the first call comes at tick 3 and the second at tick 4, so two calls mean
    // a count of at least 4.
    EXPECT_GE(watchdog.currentTime(), 4);
  }
  int callsAtStop = calls;
  std::this_thread::sleep_for(30ms);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, callsAtStop) << "nothing after stop";
  EXPECT_EQ(handled, "/tmp/a%sb");
  // Only the start of the log is compared, since the number of later ticks varies; the %s in the
  // name must come out unchanged.
  EXPECT_EQ(log.rfind("startTimeOut,/tmp/a%sb\ncurrentTime:1\ncurrentTime:2\ncurrentTime:3\n", 0), 0u) << log;
}

TEST(TimeCountdown, RestartCountsAgainAndOnlyTheNewHandlerRuns) {
  testing::internal::CaptureStderr();
  helper::TimeCountdown watchdog(5ms);
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  // At 5 ms a tick this limit is over an hour away, so the first handler could run only if the
  // restart mixed up the two.
  watchdog.startTimeOut(1000000, "first", [&](const std::string&) { ++first; });
  ASSERT_TRUE(waitFor([&] { return watchdog.currentTime() >= 2; }));
  watchdog.startTimeOut(1, "second", [&](const std::string&) { ++second; });
  ASSERT_TRUE(waitFor([&] { return second >= 1; }));
  watchdog.stop();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, 0);
}
