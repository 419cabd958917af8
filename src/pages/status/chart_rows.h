#pragma once
// One chart's rows in the order both its slices and its legend show them.
// A sampler is read once per build or refresh; that one list goes through
// orderRows(), and the slices and the legend are both made from its result,
// so the slice and the legend row of the same rank always agree in name,
// value and colour. Plain functions, no Qt; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "metrics/system_status_service.h"

namespace pages::status {

struct ChartRow {
  std::string name;     // the sampler's name, also the legend's text key
  double size = 0;      // the slice's value
  double percent = 0;   // the row's share of the rows' sum, 0...100
  int64_t rank = 0;     // 1 for the largest: "charts-color-<rank>"
  bool operator==(const ChartRow&) const = default;
};

// Largest first; rows of equal size keep the sampler's order. A sum of 0
// (or one that is not a number) gives every row 0 percent.
std::vector<ChartRow> orderRows(const std::vector<metrics::Figure>& figures);

// Whether the rows can be shown as slices (their sum is above 0).
bool hasSlices(const std::vector<ChartRow>& rows);

// "charts-color-" and the rank.
std::string chartColorKey(int64_t rank);

// "%.2f" and "%".
std::string percentText(double value);

}  // namespace pages::status
