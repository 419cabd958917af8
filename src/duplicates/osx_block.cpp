// SimilarFolderInfo::getOsxBlock(): an array of numbers, such as a picture's
// difference hash, as whole numbers. Each is cut toward zero; a value beyond
// the range of int64_t becomes the nearest end of it and a NaN becomes 0,
// where a plain conversion would be undefined. Nothing in the scans calls it.
// Any thread.
#include <cmath>
#include <cstdint>
#include <limits>

#include "duplicates/similar_service.h"

namespace duplicates {
namespace {

int64_t wholeNumber(double value) {
  constexpr double kTop = 9223372036854775808.0;  // 2^63, the first value beyond int64_t
  if (std::isnan(value)) return 0;
  if (value >= kTop) return std::numeric_limits<int64_t>::max();
  if (value < -kTop) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace

std::vector<int64_t> SimilarFolderInfo::getOsxBlock(const std::vector<double>& value) {
  std::vector<int64_t> out;
  out.reserve(value.size());
  for (double number : value) out.push_back(wholeNumber(number));
  return out;
}

}  // namespace duplicates
