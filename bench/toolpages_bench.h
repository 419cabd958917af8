#pragma once
// The figures of the tool pages' benchmark, one function per page family;
// toolpages_bench.cpp runs them in one offscreen application.
namespace toolbench {

// A shred run of 1,000,000 entries through the Shredder bar.
void shredRunFigures();

}  // namespace toolbench
