#pragma once
// Giving freed result memory back to the system. Scans build their results on
// worker threads, each allocating from an arena of its own; the allocator
// keeps what they free for reuse (and, with its default thresholds, raises
// the amount it keeps after every large block), so without this every new
// scan of a large tree added its size to the resident memory for good.
namespace platform {

// Fixes the allocator's thresholds once per process (large blocks mapped on
// their own, free tops of arenas handed back as they appear), then hands
// back, on a global queue, the free pages of every arena. Call it after a
// result has been dropped: a publication, the end of a clean. Any thread.
void returnFreedMemory();

// Hands back the free pages of every arena now, on the calling thread.
void trimFreedMemory();

}  // namespace platform
