#include "pages/framework/byte_count_text.h"

#include <cmath>
#include <cstdio>

#include "model/language_bundle.h"

namespace pages {
namespace {

constexpr std::array<int, 6> kDecimals{0, 1, 2, 2, 2, 2};

std::string withUnit(uint64_t bytes, const ByteCountWords& words) {
  if (bytes == 0) return words.zero;
  if (bytes == 1) return "1 " + words.byte;
  if (bytes < 1000) return std::to_string(bytes) + " " + words.bytes;
  long double scaled = static_cast<long double>(bytes) / 1000.0L;
  size_t unit = 0;
  while (unit + 1 < kDecimals.size() && scaled >= 1000.0L) scaled /= 1000.0L, ++unit;
  // 999,999 bytes rounds to "1000 KB": the next unit reads better.
  const long double factor = std::pow(10.0L, kDecimals[unit]);
  if (unit + 1 < kDecimals.size() && std::round(scaled * factor) / factor >= 1000.0L) scaled /= 1000.0L, ++unit;
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", kDecimals[unit], scaled);
  std::string number = text;
  if (const size_t point = number.find('.'); point != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    if (number.size() > point) number.replace(point, 1, words.decimalMark);
  }
  return number + " " + words.units[unit];
}

}  // namespace

ByteCountWords currentByteCountWords() {
  ByteCountWords words;
  auto localize = [](std::string& word) { word = model::LanguageBundle::localized(word); };
  localize(words.zero);
  localize(words.byte);
  localize(words.bytes);
  // The table translates "." into the language's decimal mark.
  localize(words.decimalMark);
  for (std::string& unit : words.units) localize(unit);
  return words;
}

std::string byteCountText(int64_t bytes, const ByteCountWords& words) {
  if (bytes >= 0) return withUnit(static_cast<uint64_t>(bytes), words);
  return "-" + withUnit(static_cast<uint64_t>(-(bytes + 1)) + 1, words);
}

std::string byteCountText(int64_t bytes) { return byteCountText(bytes, currentByteCountWords()); }

}  // namespace pages
