#pragma once
// Timers that fire only when the test moves the clock: each live timer
// fires at every multiple of its interval since it started, in time order
// (ties in start order).
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "pages/status/timer_source.h"

namespace statustest {

class ManualClock : public pages::status::TimerSource {
 public:
  using ms = std::chrono::milliseconds;

  std::unique_ptr<pages::status::RepeatingTimer> start(ms interval, std::function<void()> fire) override {
    auto entry = std::make_shared<Entry>(Entry{interval, now_ + interval, std::move(fire), true, next_++});
    entries_.push_back(entry);
    return std::make_unique<Handle>(entry);
  }

  void advance(ms by) {
    const ms end = now_ + by;
    for (;;) {
      std::erase_if(entries_, [](const auto& e) { return !e->live; });
      std::shared_ptr<Entry> due;
      for (const auto& e : entries_)
        if (e->due <= end && (!due || e->due < due->due || (e->due == due->due && e->order < due->order))) due = e;
      if (!due) break;
      now_ = due->due;
      due->due += due->interval;
      due->fire();
    }
    now_ = end;
  }

  size_t liveCount() {
    std::erase_if(entries_, [](const auto& e) { return !e->live; });
    return entries_.size();
  }

 private:
  struct Entry {
    ms interval;
    ms due;
    std::function<void()> fire;
    bool live;
    int order;
  };
  struct Handle : pages::status::RepeatingTimer {
    explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
    ~Handle() override { entry->live = false; }
    std::shared_ptr<Entry> entry;
  };

  ms now_{0};
  int next_ = 0;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace statustest
