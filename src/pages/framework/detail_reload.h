#pragma once
// What a top detail page offers its module's overview when a scan it started
// has ended while the module is on screen: refill its lists from the
// catalogue. The overview finds the detail page in the top half and asks
// for this interface; a page without it (a placeholder, the Duplicate and
// Extensions pages, which reload at every appearance) is not told.
// Main thread only.
namespace pages {

class DetailReload {
 public:
  virtual ~DetailReload() = default;
  virtual void reloadData() = 0;
};

}  // namespace pages
