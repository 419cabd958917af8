#include "platform/ipc/memory_budget.h"

#include <algorithm>
#include <vector>

namespace platform::ipc {

void MemoryBudget::Share::add(size_t bytes) {
  bytes_ += bytes;
  if (budget_ && bytes > 0) budget_->charge(bytes);
}

MemoryBudget::Share MemoryBudget::Share::split(size_t bytes) {
  bytes = std::min(bytes, bytes_);
  bytes_ -= bytes;
  return Share(budget_, bytes);
}

void MemoryBudget::Share::give(size_t bytes) {
  bytes = std::min(bytes, bytes_);
  bytes_ -= bytes;
  if (budget_ && bytes > 0) budget_->give(bytes);
}

void MemoryBudget::Share::reset() {
  if (budget_ && bytes_ > 0) budget_->give(bytes_);
  budget_.reset();
  bytes_ = 0;
}

size_t MemoryBudget::taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

MemoryBudget::Share MemoryBudget::tryTake(size_t bytes, size_t alreadyCounted) {
  {
    std::lock_guard lock(mutex_);
    const size_t others = taken_ - std::min(alreadyCounted, taken_);
    const bool fits = others + bytes <= capacity_ || (bytes > capacity_ && others == 0);
    if (!fits) return {};
    taken_ += bytes;
  }
  return Share(shared_from_this(), bytes);
}

void MemoryBudget::charge(size_t bytes) {
  std::lock_guard lock(mutex_);
  taken_ += bytes;
}

void MemoryBudget::give(size_t bytes) {
  std::vector<std::function<void()>> wake;
  {
    std::lock_guard lock(mutex_);
    taken_ -= std::min(bytes, taken_);
    // Small gives come often: only those they may help are woken.
    for (const auto& [id, waiter] : waiters_)
      if (taken_ + waiter.need <= capacity_ || taken_ == 0) wake.push_back(waiter.wake);
  }
  for (const auto& waiter : wake) waiter();
}

uint64_t MemoryBudget::addWaiter(size_t need, std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  uint64_t id = nextWaiter_++;
  waiters_.emplace(id, Waiter{need, std::move(wake)});
  return id;
}

void MemoryBudget::removeWaiter(uint64_t id) {
  std::lock_guard lock(mutex_);
  waiters_.erase(id);
}

}  // namespace platform::ipc
