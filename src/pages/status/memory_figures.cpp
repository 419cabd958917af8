#include "pages/status/memory_figures.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pages::status {

std::string memoryUnit(double value) {
  char buffer[64];
  if (value < 1.0) {
    std::snprintf(buffer, sizeof buffer, "%lldMB", static_cast<long long>(std::trunc(value * 1000)));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2fGB", value);
  }
  return buffer;
}

std::string memoryCaption(double gigabytes) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, gigabytes);
  if (error != std::errc()) return "0.0GB";
  std::string text(buffer, end);
  // The shortest form of a whole number has no point ("16"); a value in
  // exponent form already reads back and is left as it is.
  if (std::isfinite(gigabytes) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text + "GB";
}

std::array<MemoryKind, 5> memoryKinds(double wired, double active, double inactive, double compressed, double free,
                                      double physicalMemory) {
  const bool known = std::isfinite(physicalMemory) && physicalMemory > 0;
  auto kind = [&](std::string_view name, double size) {
    return MemoryKind{name, size, known ? size / physicalMemory : 0.0};
  };
  return {kind("Wired", wired), kind("Active", active), kind("Inactive", inactive), kind("Compressed", compressed),
          kind("Free", free)};
}

}  // namespace pages::status
