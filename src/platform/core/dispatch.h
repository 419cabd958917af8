#pragma once
// Queues in the style the engines were designed around: a main queue, global
// concurrent queues, named serial queues, groups and timers, over one shared
// thread pool.
//
// The main queue is pluggable. The application plugs in its event loop with
// setMainExecutor(); tests and tools without one drain the main run loop on
// their own thread with runMainUntil(), which makes that thread "main".
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::dispatch {

using Task = std::function<void()>;
using Clock = std::chrono::steady_clock;

class Queue {
 public:
  virtual ~Queue() = default;
  virtual void async(Task task) = 0;
  virtual const std::string& label() const = 0;
  // Runs the task on this queue and waits for it. Never call it for the
  // queue you are running on.
  void sync(const Task& task);
};

using QueuePtr = std::shared_ptr<Queue>;

// Runs the task on the queue once the delay has passed.
void asyncAfter(const QueuePtr& queue, Clock::duration delay, Task task);

QueuePtr mainQueue();
// Concurrent; tasks may block, the pool grows rather than starve.
QueuePtr globalQueue();
// Runs its tasks one at a time, in order.
QueuePtr makeSerialQueue(std::string label);

// True on the thread that currently owns the main queue.
bool isMainThread();

// Hands main-queue tasks to an event loop (the application's). The executor
// must only post each task, to run later on the thread it calls the main
// thread; it is called under the main queue's lock. Pass an empty function to
// return to the built-in run loop: once that call returns, the old executor is
// never called again.
void setMainExecutor(std::function<void(Task)> executor, std::thread::id mainThread);

// True when no task of the shared pool waits or runs: whatever was queued on
// the global and serial queues has ended (timers not yet due aside). For tests
// that wait for background work whose end they cannot see.
bool poolIdle();

// Runs main-queue tasks on the calling thread until pred() holds or the
// timeout passes. Returns pred()'s last answer.
bool runMainUntil(const std::function<bool()>& pred, Clock::duration timeout);
// Runs every main-queue task that is ready now.
void drainMain();

// Counts work in flight; notify runs once the count returns to zero.
class Group {
 public:
  Group();
  void enter();
  void leave();
  void async(const QueuePtr& queue, Task task);
  void notify(const QueuePtr& queue, Task task);
  // False when the timeout passed first.
  bool wait(Clock::duration timeout = Clock::duration::max());

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A timer firing on a queue, once or repeatedly, until cancelled or
// destroyed. After cancel() no new firing starts, but one already running on
// another thread is not waited for.
class Timer {
 public:
  Timer(QueuePtr queue, Clock::duration delay, Clock::duration interval, Task task);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void cancel();

  static std::unique_ptr<Timer> once(QueuePtr queue, Clock::duration delay, Task task) {
    return std::make_unique<Timer>(std::move(queue), delay, Clock::duration::zero(), std::move(task));
  }
  static std::unique_ptr<Timer> repeating(QueuePtr queue, Clock::duration interval, Task task) {
    return std::make_unique<Timer>(std::move(queue), interval, interval, std::move(task));
  }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform::dispatch
