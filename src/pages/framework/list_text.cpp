#include "pages/framework/list_text.h"

#include <algorithm>
#include <cmath>

namespace pages {
namespace {

// Bytes and UTF-16 units of the character starting at text[i].
struct Step {
  size_t bytes;
  size_t units;
};

Step stepAt(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) return {1, 1};
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {1, 1};
  return {length, length == 4 ? 2u : 1u};
}

}  // namespace

ListText listText(std::string_view utf8, size_t limit) {
  size_t units = 0;
  size_t cutAt = 0;  // bytes that fit within the limit
  for (size_t i = 0; i < utf8.size();) {
    Step step = stepAt(utf8, i);
    units += step.units;
    i += step.bytes;
    if (units <= limit) cutAt = i;
  }
  if (units <= limit) return {std::string(utf8), false};
  return {std::string(utf8.substr(0, cutAt)) + "...", true};
}

std::string scanPercentText(double fraction) {
  if (std::isnan(fraction)) fraction = 0;
  const double held = std::clamp(fraction, 0.0, 1.0);
  return std::to_string(std::lround(held * 100)) + "%";
}

}  // namespace pages
