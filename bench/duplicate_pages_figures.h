#pragma once
// The Duplicate and Similar result pages at scale (offscreen): 100,000
// groups holding 1,000,000 copies. Prints the time of each step a user can
// trigger. Needs the offscreen application and the main bundle.
namespace bench {

void printDuplicatePageFigures();

}  // namespace bench
