#include "pages/status/chart_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pages::status {

std::vector<ChartRow> orderRows(const std::vector<metrics::Figure>& figures) {
  double total = 0;
  for (const auto& figure : figures) total += figure.size;
  const bool shares = std::isfinite(total) && total > 0;
  std::vector<ChartRow> rows;
  rows.reserve(figures.size());
  for (const auto& figure : figures)
    rows.push_back({figure.name, figure.size, shares ? figure.size / total * 100.0 : 0.0, 0});
  std::stable_sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) { return a.size > b.size; });
  for (size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<int64_t>(i) + 1;
  return rows;
}

bool hasSlices(const std::vector<ChartRow>& rows) {
  double total = 0;
  for (const auto& row : rows) total += row.size;
  return std::isfinite(total) && total > 0;
}

std::string chartColorKey(int64_t rank) { return "charts-color-" + std::to_string(rank); }

std::string percentText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f%%", value);
  return buffer;
}

}  // namespace pages::status
