#include "platform/core/memory_return.h"

#include <malloc.h>

#include <mutex>

#include "platform/core/dispatch.h"

namespace platform {
namespace {

// Blocks from this size up get a mapping of their own, unmapped when freed;
// a free arena top larger than this is handed back at once. Fixing both
// stops the allocator from raising them as large blocks come and go.
constexpr int kThreshold = 128 * 1024;

void fixThresholds() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
  });
}

}  // namespace

void returnFreedMemory() {
  fixThresholds();
  dispatch::globalQueue()->async([] { malloc_trim(0); });
}

}  // namespace platform
