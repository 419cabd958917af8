/*
 * Turns reports into main-queue tasks that own copies of their callback and values, so none refers
 * back to the reporter.
 */
#include "duplicates/scan_reporter.h"

#include "platform/core/dispatch.h"

namespace duplicates {

void ScanReporter::postProgress(std::string text, int64_t bytes) const {
  if (!callbacks_.progress) return;
  platform::dispatch::mainQueue()->async(
      [progress = callbacks_.progress, text = std::move(text), bytes] { progress(text, bytes); });
}

void ScanReporter::postShare() {
  // Counted even when no callback listens.
  const float share = takeShare();
  if (!callbacks_.showPercent) return;
  platform::dispatch::mainQueue()->async([show = callbacks_.showPercent, share] { show(share); });
}

float ScanReporter::takeShare() {
  taken_.fetch_add(1, std::memory_order_relaxed);
  return share_;
}

float ScanReporter::remainder() const {
  float sum = 0;
  // Repeated addition rounds as a page's sum does; three shares of 0.25 leave 0.25.
  for (int64_t i = 0, n = taken_.load(std::memory_order_relaxed); i < n; ++i) sum += share_;
  return sum >= 1.0f ? 0.0f : 1.0f - sum;
}

}  // namespace duplicates
