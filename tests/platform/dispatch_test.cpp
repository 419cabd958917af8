#include "platform/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace platform::dispatch;
using namespace std::chrono_literals;

TEST(Dispatch, SerialQueueKeepsOrderAndGroupNotifiesOnMain) {
  auto queue = makeSerialQueue("test.serial");
  std::vector<int> seen;  // touched only by the serial queue, then main
  Group group;
  for (int i = 0; i < 100; ++i) group.async(queue, [&seen, i] { seen.push_back(i); });
  bool notified = false;
  group.notify(mainQueue(), [&] {
    EXPECT_TRUE(isMainThread());
    notified = true;
  });
  ASSERT_TRUE(runMainUntil([&] { return notified; }, 10s));
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Dispatch, BlockingTasksDoNotStarveTheGlobalQueue) {
  // More blocked tasks than cores: the pool must grow to run the releaser.
  std::atomic<bool> release{false};
  Group blocked;
  for (int i = 0; i < 16; ++i)
    blocked.async(globalQueue(), [&] {
      while (!release.load()) std::this_thread::sleep_for(1ms);
    });
  globalQueue()->async([&] { release = true; });
  EXPECT_TRUE(blocked.wait(10s));
}

TEST(Dispatch, TimersFireAndCancel) {
  std::atomic<int> ticks{0};
  auto timer = Timer::repeating(globalQueue(), 5ms, [&] { ++ticks; });
  std::atomic<bool> once{false};
  asyncAfter(mainQueue(), 10ms, [&] { once = true; });
  ASSERT_TRUE(runMainUntil([&] { return once.load() && ticks.load() >= 2; }, 10s));
  timer->cancel();
  std::this_thread::sleep_for(20ms);
  int after = ticks.load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticks.load(), after);
}

}  // namespace
