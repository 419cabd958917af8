// The helper's rate limit on lines that peers can cause, on a clock the test
// moves.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "helper/helper_log.h"

using namespace std::chrono_literals;

// The throttle allows three lines in each 10 s interval and reads its time from now, so the
// interval moves on without sleeping.
TEST(LogThrottle, WritesABurstAnIntervalThenCountsTheRest) {
  std::vector<std::string> lines;
  helper::LogThrottle::Clock::time_point now{};
  auto throttle = std::make_shared<helper::LogThrottle>(
      "connections", 3, 10s, [&](std::string_view line) { lines.emplace_back(line); }, [&] { return now; });
  for (int i = 0; i < 10; ++i) throttle->write("line " + std::to_string(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
  // Of the ten lines offered, seven were dropped; this one, at 9 s, makes the eight that the next
  // summary reports.
  now += 9s;
  throttle->write("still within");
  EXPECT_EQ(lines.size(), 3u);
  now += 1s;
  throttle->write("next interval");
  EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1", "line 2",
                                             "... and 8 more lines about connections in 10 s", "next interval"}));
  // "next interval" already took the first of three places, so a and b fill the rest and the third
  // line is the one flush counts.
  throttle->write("a");
  throttle->write("b");
  throttle->write("left out");
  throttle->flush();
  EXPECT_EQ(lines.back(), "... and 1 more lines about connections in 10 s");
  const size_t before = lines.size();
  throttle->flush();
  EXPECT_EQ(lines.size(), before) << "nothing more to count";
}
