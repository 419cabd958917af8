#include "pages/status/scan_all_rows.h"

#include <algorithm>
#include <cmath>

namespace pages::status {
namespace {

// The length in bytes of the UTF-8 sequence led by `lead`; a stray byte
// counts as one.
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

int64_t moduleOfRow(int64_t row) {
  if (row < 0 || row >= static_cast<int64_t>(kScanAllRowModules.size())) return kScanAllRowModules[0];
  return kScanAllRowModules[static_cast<size_t>(row)];
}

std::optional<int64_t> rowOfModule(int64_t moduleIndex) {
  auto it = std::find(kScanAllRowModules.begin(), kScanAllRowModules.end(), moduleIndex);
  if (it == kScanAllRowModules.end()) return std::nullopt;
  return it - kScanAllRowModules.begin();
}

std::string scanKeyOf(std::string_view title) {
  if (title.find("Uninstaller") != std::string_view::npos) return "Uninstall";
  return std::string(title);
}

std::string cutToUnits(std::string_view text, size_t units) {
  size_t used = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    const size_t needed = length == 4 ? 2 : 1;  // four-byte characters are surrogate pairs
    if (used + needed > units) return std::string(text.substr(0, at)) + "...";
    used += needed;
    at += length;
  }
  return std::string(text);
}

double scanAllBarValue(double totalPercent, int64_t startedModules) {
  if (startedModules <= 0 || std::isnan(totalPercent)) return 0;
  return std::clamp(totalPercent / static_cast<double>(startedModules), 0.0, 1.0);
}

}  // namespace pages::status
