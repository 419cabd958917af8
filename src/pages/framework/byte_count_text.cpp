#include "pages/framework/byte_count_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace pages {
namespace {

struct Unit {
  const char* name;
  int decimals;
};
constexpr std::array<Unit, 6> kUnits{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

std::string withUnit(uint64_t bytes) {
  if (bytes == 0) return "Zero KB";
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  long double scaled = static_cast<long double>(bytes) / 1000.0L;
  size_t unit = 0;
  while (unit + 1 < kUnits.size() && scaled >= 1000.0L) scaled /= 1000.0L, ++unit;
  // 999,999 bytes rounds to "1000 KB": the next unit reads better.
  const long double factor = std::pow(10.0L, kUnits[unit].decimals);
  if (unit + 1 < kUnits.size() && std::round(scaled * factor) / factor >= 1000.0L) scaled /= 1000.0L, ++unit;
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", kUnits[unit].decimals, scaled);
  std::string number = text;
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " " + kUnits[unit].name;
}

}  // namespace

std::string byteCountText(int64_t bytes) {
  if (bytes >= 0) return withUnit(static_cast<uint64_t>(bytes));
  return "-" + withUnit(static_cast<uint64_t>(-(bytes + 1)) + 1);
}

}  // namespace pages
