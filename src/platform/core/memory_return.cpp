#include "platform/core/memory_return.h"

#include <malloc.h>

#include <mutex>

#include "platform/core/dispatch.h"

namespace platform {
namespace {

// A sanitizer build allocates through the sanitizer's own allocator: the C
// library's arenas are never set up, and trimming them reads nothing valid.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLibraryAllocator = false;
#else
constexpr bool kLibraryAllocator = true;
#endif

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
  if (!kLibraryAllocator) return;
  fixThresholds();
  dispatch::globalQueue()->async([] { malloc_trim(0); });
}

void trimFreedMemory() {
  if (kLibraryAllocator) malloc_trim(0);
}

}  // namespace platform
