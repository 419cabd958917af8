/*
 * Turns the percentages of separate categories into one capped running total. Handlers from
 * category() and the step posted by close() both end in forward(), the one place that changes
 * sent_. Both hold the object through shared_from_this(), so it must be owned by a shared_ptr, as
 * make() arranges.
 */
#include "scanners/scan_shares.h"

#include <algorithm>

#include "platform/core/dispatch.h"

namespace scanners {

std::shared_ptr<ScanShares> ScanShares::make(PercentHandler showPercent, size_t categories) {
  return std::make_shared<ScanShares>(std::move(showPercent), categories);
}

ScanShares::ScanShares(PercentHandler showPercent, size_t categories)
    : showPercent_(std::move(showPercent)), shares_(std::max<size_t>(categories, 1)) {}

PercentHandler ScanShares::category(size_t k) {
  return [self = shared_from_this(), k](float increment) { self->forward(k, increment / float(self->shares_)); };
}

PercentHandler ScanShares::quiet() {
  return [](float) {};
}

void ScanShares::close(size_t k) {
  platform::dispatch::mainQueue()->async([self = shared_from_this(), k] {
    // What the category has not sent yet, computed from the running sum so
    // that the last one lands on 1 itself.
    self->forward(k, self->bound(k) - self->sent_);
  });
}

float ScanShares::bound(size_t k) const {
  if (k + 1 >= shares_) return 1.0f;
  return float(k + 1) / float(shares_);
}

// With 4 categories, bound(1) is 0.5: at a sum of 0.45 an increment of 0.1 is cut to 0.05. The
// negated test also drops a NaN, which would otherwise spoil the sum for good.
void ScanShares::forward(size_t k, float increment) {
  const float room = bound(k) - sent_;
  const float value = std::min(increment, room);
  if (!(value > 0)) return;
  sent_ += value;
  if (showPercent_) showPercent_(value);
}

}  // namespace scanners
