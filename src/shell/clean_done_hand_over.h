#pragma once
// The clean-done hand-over: what the one pair of clean-done pages shows, the
// module whose clean finished last and the bytes it freed. The split
// controller writes both (size first) just before it slides to
// "cleanDoneView"; the pages read them each time they are shown, and the
// bottom page's Back button returns to `moduleIndex`. Returning does not
// reset them; before the first clean both are 0.
//
// The clean-done top page derives from this, so the two are reached as
// RightTopCleanDoneViewController::moduleIndex and ::cleanSize. Main thread
// only; no lock.
#include <cstdint>

namespace shell {

struct CleanDoneHandOver {
  static inline int64_t moduleIndex = 0;
  static inline int64_t cleanSize = 0;
};

}  // namespace shell
