#pragma once
// ScanShares makes one series of percentage increments, adding up to exactly
// 1, out of a scan's categories. Each of the c categories owns the share 1/c:
// the increments its builders report (meant to add up to 1 for the category,
// though some report less, nothing, or a rounding more) reach the page scaled
// by 1/c and never past the category's share, and the category's closing step
// sends what is still missing. The last closing step ends the series at 1.
//
// A scan makes one and hands its handlers to the builders; the handlers and
// the closing steps run on the main queue, where the builders post their
// reports, so the running sum kept here is the one the page adds up.
#include <cstddef>
#include <memory>

#include "scanners/scan_steps.h"

namespace scanners {

class ScanShares : public std::enable_shared_from_this<ScanShares> {
 public:
  // A scan of no categories has one share all the same, closed by close(0).
  static std::shared_ptr<ScanShares> make(PercentHandler showPercent, size_t categories);

  // Category k's handler: takes the category's own increments (main queue).
  PercentHandler category(size_t k);
  // A handler that takes nothing: the category counts only when it closes.
  static PercentHandler quiet();

  // Posts category k's closing step (call it after the category's builders
  // have posted their reports).
  void close(size_t k);

  ScanShares(PercentHandler showPercent, size_t categories);

 private:
  // The running sum at the end of category k.
  float bound(size_t k) const;
  void forward(size_t k, float increment);

  const PercentHandler showPercent_;
  const size_t shares_;
  float sent_ = 0;  // main queue only
};

}  // namespace scanners
