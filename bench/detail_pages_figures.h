#pragma once
// The LargeAndOld File detail pages at scale, offscreen: a result of
// 1,000,000 files, 200,000 of them listed in a size and an age category.
// Prints the time of each step a user can trigger. Needs the offscreen
// application and the main queue drained on this thread.
namespace bench {

void printDetailPageFigures();

}  // namespace bench
