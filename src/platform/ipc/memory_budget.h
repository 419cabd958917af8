#pragma once
// One allowance of bytes shared by several connections: the bodies they are
// reading, the requests decoded from them while they are handled, and the
// messages waiting for their peers to read them. A connection that cannot
// take what a large body needs stops reading that peer until enough is given
// back, so that no number of peers can make the process hold more than the
// allowance in their messages. What each connection holds of small messages
// is bounded by the connection itself and counted here as well, so that
// large bodies wait for it too.
//
// Thread-safe; shared by every connection that uses it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform::ipc {

class MemoryBudget : public std::enable_shared_from_this<MemoryBudget> {
 public:
  // Bytes taken from a budget, given back when it is destroyed. A share may
  // grow by bytes that are already held (add) and hand part of itself to a
  // new share (split), so that what one message holds can follow it from the
  // connection's buffer into its call.
  class Share {
   public:
    Share() = default;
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
    // Counts `bytes` more, as MemoryBudget::charge() does. A share of no
    // budget (default-made) only counts.
    void add(size_t bytes);
    // At most `bytes` of this share, moved into a share of their own.
    Share split(size_t bytes);
    // Gives back `bytes` of it (all it has at most).
    void give(size_t bytes);
    void reset();

   private:
    friend class MemoryBudget;
    Share(std::shared_ptr<MemoryBudget> budget, size_t bytes) : budget_(std::move(budget)), bytes_(bytes) {}

    std::shared_ptr<MemoryBudget> budget_;
    size_t bytes_ = 0;
  };

  // `capacity` bytes in all, of which `reserve` no single share of
  // tryTake() may have: room kept for what connections hold of small
  // messages and of replies, so that a large body that takes all it may
  // still leaves them theirs.
  explicit MemoryBudget(size_t capacity, size_t reserve = 0)
      : capacity_(capacity), reserve_(std::min(reserve, capacity)) {}

  size_t capacity() const { return capacity_; }
  // The most one share of tryTake() is given: capacity less the reserve.
  size_t largestShare() const { return capacity_ - reserve_; }
  size_t taken() const;

  // `bytes` when they fit beside what is taken; a request larger than the
  // whole allowance gets it all once nothing else is taken. Nothing (an
  // empty share) otherwise. `alreadyCounted` of them are taken already (by
  // a share the caller gives back once it has this one): they do not stand
  // in their own way.
  Share tryTake(size_t bytes, size_t alreadyCounted = 0);
  // An empty share of this budget, to grow with Share::add().
  Share emptyShare() { return Share(shared_from_this(), 0); }
  // Counts bytes that are already held (messages queued for a peer); they
  // may go past the allowance, and then hold back every tryTake().
  void charge(size_t bytes);
  void give(size_t bytes);

  // Calls `wake` whenever bytes are given back and `need` bytes more would
  // fit, until the waiter is removed.
  uint64_t addWaiter(size_t need, std::function<void()> wake);
  void removeWaiter(uint64_t id);

 private:
  const size_t capacity_;
  const size_t reserve_;
  mutable std::mutex mutex_;
  size_t taken_ = 0;
  uint64_t nextWaiter_ = 1;
  struct Waiter {
    size_t need;
    std::function<void()> wake;
  };
  std::map<uint64_t, Waiter> waiters_;
};

}  // namespace platform::ipc
