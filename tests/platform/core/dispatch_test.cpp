#include "platform/core/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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

TEST(Dispatch, EveryTaskOfABurstGetsAThreadEvenWithIdleWorkers) {
  // Leave some workers idle, then submit faster than they wake: each task
  // blocks until all of them run, so one left queued would hang the rest.
  constexpr int kWarm = 4;
  Group warm;
  for (int i = 0; i < kWarm; ++i) warm.async(globalQueue(), [] {});
  ASSERT_TRUE(warm.wait(10s));

  constexpr int kBurst = 3 * kWarm;
  std::mutex mutex;
  std::condition_variable allStarted;
  int started = 0;
  std::atomic<int> metEveryone{0};
  Group burst;
  for (int i = 0; i < kBurst; ++i)
    burst.async(globalQueue(), [&] {
      std::unique_lock lock(mutex);
      ++started;
      allStarted.notify_all();
      if (allStarted.wait_for(lock, 10s, [&] { return started == kBurst; })) ++metEveryone;
    });
  ASSERT_TRUE(burst.wait(30s));
  EXPECT_EQ(metEveryone.load(), kBurst);
}

// Idle means every task queued so far has ended, a serial queue's too: a
// task held on a serial queue, and one queued behind it, keep the pool busy.
TEST(Dispatch, ThePoolIsIdleOnlyOnceEveryQueuedTaskHasEnded) {
  ASSERT_TRUE(runMainUntil([] { return poolIdle(); }, 10s)) << "another test's task still runs";
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  std::atomic<bool> behindRan{false};
  auto queue = makeSerialQueue("test.idle");
  queue->async([&] {
    started = true;
    while (!release.load()) std::this_thread::sleep_for(1ms);
  });
  queue->async([&] { behindRan = true; });
  EXPECT_FALSE(poolIdle());
  ASSERT_TRUE(runMainUntil([&] { return started.load(); }, 10s));
  EXPECT_FALSE(poolIdle()) << "taken from the queue, still running";
  release = true;
  ASSERT_TRUE(runMainUntil([] { return poolIdle(); }, 10s));
  EXPECT_TRUE(behindRan.load());
}

TEST(Dispatch, MainRunLoopSeesAPredicateSetElsewhere) {
  // No main task arrives to wake the loop: it must still notice on its own.
  std::atomic<bool> done{false};
  globalQueue()->async([&] { done = true; });
  EXPECT_TRUE(runMainUntil([&] { return done.load(); }, 10min));
}

TEST(Dispatch, CancelledTimerLetsGoOfItsTaskAtOnce) {
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  auto timer = Timer::once(mainQueue(), 1h, [captured] { ++*captured; });
  captured.reset();
  timer->cancel();
  EXPECT_TRUE(watch.expired());
}

TEST(Dispatch, RetiredExecutorIsNeverCalledAgain) {
  // The application's event loop goes away right after it unplugs itself.
  std::atomic<bool> retired{false};
  std::atomic<int> lateCalls{0};
  std::atomic<bool> stop{false};
  setMainExecutor(
      [&](Task) {
        if (retired.load()) ++lateCalls;
      },
      std::this_thread::get_id());
  Group posters;
  for (int i = 0; i < 4; ++i)
    posters.async(globalQueue(), [&] {
      while (!stop.load()) mainQueue()->async([] {});
    });
  std::this_thread::sleep_for(5ms);
  setMainExecutor({}, std::this_thread::get_id());
  retired = true;
  stop = true;
  ASSERT_TRUE(posters.wait(10s));
  EXPECT_EQ(lateCalls.load(), 0);
  drainMain();
}

TEST(Dispatch, TimersFireAndCancel) {
  std::atomic<int> ticks{0};
  auto queue = makeSerialQueue("test.ticks");
  auto timer = Timer::repeating(queue, 5ms, [&] { ++ticks; });
  std::atomic<bool> once{false};
  asyncAfter(mainQueue(), 10ms, [&] { once = true; });
  ASSERT_TRUE(runMainUntil([&] { return once.load() && ticks.load() >= 2; }, 10s));
  timer->cancel();
  // A tick already running when cancel() returned ends before this does;
  // any later one would come after several intervals.
  queue->sync([] {});
  int after = ticks.load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticks.load(), after);
}

}  // namespace
