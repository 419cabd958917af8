#pragma once
// One allowance of bytes shared by several connections: the bodies they are
// reading, the requests decoded from them while they are handled, and the
// messages waiting for their peers to read them. A connection that cannot
// take what a large body needs stops reading that peer until enough is given
// back, so that no number of peers can make the process hold more than the
// allowance in their messages.
//
// Thread-safe; shared by every connection that uses it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform::ipc {

class MemoryBudget : public std::enable_shared_from_this<MemoryBudget> {
 public:
  // Bytes taken from a budget, given back when it is destroyed.
  class Share {
   public:
    Share() = default;
    Share(std::shared_ptr<MemoryBudget> budget, size_t bytes) : budget_(std::move(budget)), bytes_(bytes) {}
    Share(Share&& other) noexcept : budget_(std::move(other.budget_)), bytes_(other.bytes_) { other.bytes_ = 0; }
    Share& operator=(Share&& other) noexcept {
      if (this != &other) {
        reset();
        budget_ = std::move(other.budget_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
      }
      return *this;
    }
    ~Share() { reset(); }
    size_t bytes() const { return bytes_; }
    void reset();

   private:
    std::shared_ptr<MemoryBudget> budget_;
    size_t bytes_ = 0;
  };

  explicit MemoryBudget(size_t capacity) : capacity_(capacity) {}

  size_t capacity() const { return capacity_; }
  size_t taken() const;

  // `bytes` when they fit beside what is taken; a request larger than the
  // whole allowance gets it all once nothing else is taken. Nothing (an
  // empty share) otherwise.
  Share tryTake(size_t bytes);
  // Counts bytes that are already held (messages queued for a peer); they
  // may go past the allowance, and then hold back every tryTake().
  void charge(size_t bytes);
  void give(size_t bytes);

  // Calls `wake` whenever bytes are given back, until the waiter is removed.
  uint64_t addWaiter(std::function<void()> wake);
  void removeWaiter(uint64_t id);

 private:
  const size_t capacity_;
  mutable std::mutex mutex_;
  size_t taken_ = 0;
  uint64_t nextWaiter_ = 1;
  std::map<uint64_t, std::function<void()>> waiters_;
};

}  // namespace platform::ipc
