#include "pages/overview/overview_looks.h"

#include "pages/framework/list_text.h"

namespace pages {

OverviewLook lookOfState(std::optional<int64_t> state) {
  if (state == 1) return OverviewLook::scanning;
  if (state == -1) return OverviewLook::review;
  return OverviewLook::scan;
}

std::string_view titleOfLook(OverviewLook look) {
  switch (look) {
    case OverviewLook::scan: return "Scan";
    case OverviewLook::scanning: return "Scanning";
    case OverviewLook::review: return "Review";
  }
  return "Scan";
}

std::optional<int64_t> ScanPercent::add(double increment) {
  fraction_ += increment;
  const int64_t whole = wholeScanPercent(fraction_);
  if (shown_ == whole) return std::nullopt;
  shown_ = whole;
  return whole;
}

bool LatestText::store(std::string text) {
  const bool first = !pending_.has_value();
  pending_ = std::move(text);
  return first;
}

std::optional<std::string> LatestText::take() {
  std::optional<std::string> text = std::move(pending_);
  pending_.reset();
  return text;
}

}  // namespace pages
