#pragma once
// The texts and shares of the memory bar graph: amounts in gigabytes of
// 1073741824 bytes, the five kinds in their fixed order, the caption with
// the installed memory. Plain functions, no Qt; any thread.
#include <array>
#include <string>
#include <string_view>

namespace pages::status {

// Below 1: whole "MB" by a factor of 1000 (0.75 is 750MB); else "%.2fGB".
std::string memoryUnit(double value);
// The installed memory in the shortest form that reads back the same, with
// at least one decimal, and "GB" (16 is 16.0GB).
std::string memoryCaption(double gigabytes);

struct MemoryKind {
  std::string_view name;  // also the legend's text key
  double size = 0;        // gigabytes
  double share = 0;       // of the installed memory, 0 when that is unknown
};

// Wired, Active, Inactive, Compressed, Free. An installed memory of 0 (or
// not a number) gives every share 0: no segment, the legend stays.
std::array<MemoryKind, 5> memoryKinds(double wired, double active, double inactive, double compressed, double free,
                                      double physicalMemory);

}  // namespace pages::status
