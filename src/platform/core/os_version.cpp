#include "platform/core/os_version.h"

#include <atomic>

namespace platform {
namespace {

// -1: not pinned; 0 or 1: the pinned answer.
std::atomic<int> gPinned{-1};

}  // namespace

bool isOperatingSystemAtLeast(const OperatingSystemVersion& /*version*/) {
  const int pinned = gPinned.load(std::memory_order_relaxed);
  return pinned < 0 || pinned == 1;
}

void setOperatingSystemAtLeastForTesting(std::optional<bool> answer) {
  gPinned.store(answer ? (*answer ? 1 : 0) : -1, std::memory_order_relaxed);
}

}  // namespace platform
