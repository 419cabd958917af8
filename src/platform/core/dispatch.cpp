#include "platform/core/dispatch.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <thread>

namespace platform::dispatch {
namespace {

// Workers are created on demand so that tasks which block (a scan waiting on a
// group) never starve the others. Threads are detached and the pool is never
// destroyed: a task may still be running when static destructors run.
class ThreadPool {
 public:
  static ThreadPool& shared() {
    static ThreadPool* pool = new ThreadPool();
    return *pool;
  }

  // Nothing waits and no worker runs a task.
  bool idle() {
    std::lock_guard lock(mutex_);
    return tasks_.empty() && idle_ == static_cast<size_t>(threads_);
  }

  void submit(Task task) {
    std::unique_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    // Every queued task needs a free thread of its own: an idle worker that
    // has been woken but not yet taken its task is already spoken for, so a
    // burst of submissions must not count it twice.
    if (tasks_.size() > idle_ && threads_ < kMaxThreads) {
      ++threads_;
      ++idle_;  // counted from its start, before it reaches the wait
      std::thread([this] { work(); }).detach();
    }
    cv_.notify_one();
  }

 private:
  static constexpr int kMaxThreads = 64;

  // idle_ counts workers that are not running a task.
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return !tasks_.empty(); });
      --idle_;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      task = nullptr;  // release captures outside the lock
      lock.lock();
      ++idle_;
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  size_t idle_ = 0;
  int threads_ = 0;
};

class GlobalQueue final : public Queue {
 public:
  void async(Task task) override { ThreadPool::shared().submit(std::move(task)); }
  const std::string& label() const override { return label_; }

 private:
  std::string label_ = "global";
};

class SerialQueue final : public Queue, public std::enable_shared_from_this<SerialQueue> {
 public:
  explicit SerialQueue(std::string label) : label_(std::move(label)) {}

  void async(Task task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (running_) return;
    running_ = true;
    ThreadPool::shared().submit([self = shared_from_this()] { self->drain(); });
  }
  const std::string& label() const override { return label_; }

 private:
  void drain() {
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
          running_ = false;
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::string label_;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool running_ = false;
};

class MainQueue final : public Queue {
 public:
  void async(Task task) override {
    std::lock_guard lock(mutex_);
    // Handed over under the lock, so once setExecutor() has swapped the
    // executor out no thread is still inside the old one (the event loop it
    // posts to may be gone). Executors only post, they never run the task.
    if (executor_) {
      executor_(std::move(task));
      return;
    }
    tasks_.push_back(std::move(task));
    cv_.notify_all();
  }
  const std::string& label() const override { return label_; }

  void setExecutor(std::function<void(Task)> executor, std::thread::id mainThread) {
    std::lock_guard lock(mutex_);
    executor_ = std::move(executor);
    mainThread_ = mainThread;
    if (!executor_) return;
    for (auto& task : tasks_) executor_(std::move(task));
    tasks_.clear();
  }

  bool isMainThread() {
    std::lock_guard lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
  }

  bool runUntil(const std::function<bool()>& pred, Clock::time_point deadline) {
    {
      std::lock_guard lock(mutex_);
      mainThread_ = std::this_thread::get_id();
    }
    for (;;) {
      if (pred && pred()) return true;
      Task task;
      {
        std::unique_lock lock(mutex_);
        // pred() may turn true on another thread with no main task to wake
        // us, so look again now and then rather than sleep to the deadline.
        auto until = std::min(deadline, Clock::now() + kPredicatePoll);
        if (!cv_.wait_until(lock, until, [this] { return !tasks_.empty(); })) {
          if (Clock::now() >= deadline) break;
          continue;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return pred ? pred() : false;
  }

  void drainReady() {
    {
      std::lock_guard lock(mutex_);
      mainThread_ = std::this_thread::get_id();
    }
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  static constexpr Clock::duration kPredicatePoll = std::chrono::milliseconds(5);

  std::string label_ = "main";
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  std::function<void(Task)> executor_;
  std::thread::id mainThread_;
};

MainQueue& mainQueueImpl() {
  static auto* queue = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
  return **queue;
}

// One thread keeps every pending timer and hands each firing to its queue.
class TimerService {
 public:
  struct Entry {
    std::shared_ptr<std::atomic<bool>> cancelled;
    QueuePtr queue;
    Clock::duration interval;
    std::shared_ptr<Task> task;
  };

  static TimerService& shared() {
    static TimerService* service = new TimerService();
    return *service;
  }

  // Drops a cancelled timer's pending firing at once, so its task and what
  // it captured do not live on until the firing falls due.
  void cancel(const std::shared_ptr<std::atomic<bool>>& flag) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&flag](const auto& item) { return item.second.cancelled == flag; });
  }

  void schedule(Clock::time_point when, Entry entry) {
    std::lock_guard lock(mutex_);
    entries_.emplace(when, std::move(entry));
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
    }
    cv_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (entries_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = entries_.begin();
      if (Clock::now() < first->first) {
        // A copy: cancel() may erase the entry while we wait.
        const Clock::time_point due = first->first;
        cv_.wait_until(lock, due);
        continue;
      }
      Entry entry = std::move(first->second);
      Clock::time_point due = first->first;
      entries_.erase(first);
      if (entry.cancelled->load()) continue;
      auto cancelled = entry.cancelled;
      auto task = entry.task;
      entry.queue->async([cancelled, task] {
        if (!cancelled->load()) (*task)();
      });
      if (entry.interval > Clock::duration::zero()) {
        Clock::time_point next = due + entry.interval;
        if (next < Clock::now()) next = Clock::now() + entry.interval;
        entries_.emplace(next, std::move(entry));
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<Clock::time_point, Entry> entries_;
  bool started_ = false;
};

}  // namespace

void Queue::sync(const Task& task) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  async([&] {
    task();
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
}

void asyncAfter(const QueuePtr& queue, Clock::duration delay, Task task) {
  TimerService::shared().schedule(Clock::now() + delay, {std::make_shared<std::atomic<bool>>(false), queue,
                                                         Clock::duration::zero(),
                                                         std::make_shared<Task>(std::move(task))});
}

QueuePtr mainQueue() {
  // Aliasing pointer: the main queue itself is never destroyed.
  static auto* queue = new QueuePtr(std::shared_ptr<Queue>(std::shared_ptr<Queue>(), &mainQueueImpl()));
  return *queue;
}

QueuePtr globalQueue() {
  static auto* queue = new QueuePtr(std::make_shared<GlobalQueue>());
  return *queue;
}

QueuePtr makeSerialQueue(std::string label) { return std::make_shared<SerialQueue>(std::move(label)); }

bool isMainThread() { return mainQueueImpl().isMainThread(); }

bool poolIdle() { return ThreadPool::shared().idle(); }

void setMainExecutor(std::function<void(Task)> executor, std::thread::id mainThread) {
  mainQueueImpl().setExecutor(std::move(executor), mainThread);
}

bool runMainUntil(const std::function<bool()>& pred, Clock::duration timeout) {
  return mainQueueImpl().runUntil(pred, Clock::now() + timeout);
}

void drainMain() { mainQueueImpl().drainReady(); }

struct Group::State {
  std::mutex mutex;
  std::condition_variable cv;
  int count = 0;
  std::vector<std::pair<QueuePtr, Task>> notifiers;
};

Group::Group() : state_(std::make_shared<State>()) {}

void Group::enter() {
  std::lock_guard lock(state_->mutex);
  ++state_->count;
}

void Group::leave() {
  std::vector<std::pair<QueuePtr, Task>> ready;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count == 0) return;  // unbalanced leave: ignore rather than go negative
    if (--state_->count > 0) return;
    ready.swap(state_->notifiers);
    state_->cv.notify_all();
  }
  for (auto& [queue, task] : ready) queue->async(std::move(task));
}

void Group::async(const QueuePtr& queue, Task task) {
  enter();
  queue->async([state = *this, task = std::move(task)]() mutable {
    task();
    state.leave();
  });
}

void Group::notify(const QueuePtr& queue, Task task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count > 0) {
      state_->notifiers.emplace_back(queue, std::move(task));
      return;
    }
  }
  queue->async(std::move(task));
}

bool Group::wait(Clock::duration timeout) {
  std::unique_lock lock(state_->mutex);
  auto done = [this] { return state_->count == 0; };
  if (timeout == Clock::duration::max()) {
    state_->cv.wait(lock, done);
    return true;
  }
  return state_->cv.wait_for(lock, timeout, done);
}

struct Timer::State {
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

Timer::Timer(QueuePtr queue, Clock::duration delay, Clock::duration interval, Task task)
    : state_(std::make_shared<State>()) {
  TimerService::shared().schedule(Clock::now() + delay,
                                  {state_->cancelled, std::move(queue), interval,
                                   std::make_shared<Task>(std::move(task))});
}

Timer::~Timer() { cancel(); }

void Timer::cancel() {
  if (state_->cancelled->exchange(true)) return;
  TimerService::shared().cancel(state_->cancelled);
}

}  // namespace platform::dispatch
