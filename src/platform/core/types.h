#pragma once
// Plain values that stand in for the platform's image, colour and date types.
#include <chrono>
#include <string>
#include <vector>

namespace platform {

// An icon by reference: icon theme names and an image file path. The UI
// resolves it (the first theme name the desktop's icon theme has, then
// `moreThemeNames` in order, then the file); engines only carry it. Empty
// means "no image".
struct IconRef {
  std::string themeName = {};
  std::string filePath = {};
  std::vector<std::string> moreThemeNames = {};
  bool empty() const { return themeName.empty() && filePath.empty() && moreThemeNames.empty(); }
  bool operator==(const IconRef&) const = default;
};

// r, g, b in 0...255, alpha in 0...1.
struct Color {
  double red = 255, green = 255, blue = 255, alpha = 1;
  static Color white() { return {}; }
  bool operator==(const Color&) const = default;
};

using Date = std::chrono::system_clock::time_point;

// Earlier than any file's modification date. The nanosecond clock spans
// +-292 years around 1970, so 1800 keeps both the date and "now - date" in
// range.
inline Date distantPast() {
  using namespace std::chrono;
  return time_point_cast<Date::duration>(sys_days{year{1800} / January / 1});
}

}  // namespace platform
