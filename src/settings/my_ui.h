#pragma once
// One style of the theme table: a font, a text colour and, for buttons, a
// background colour. A plain value: changing a copy never touches the table.
// Colour components are on the 0...255 scale, alphas on 0...1.
#include <cstdint>
#include <string>

#include "platform/core/types.h"

namespace settings {

struct MyUI {
  std::string name = "Arial";
  double size = 12.0;
  int64_t weight = 12;  // carried as written in the theme; nothing applies it
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1.0;
  double bred = 0;
  double bgreen = 0;
  double bblue = 0;
  double balpha = 0.0;  // 0: the button keeps its own background

  platform::Color textColor() const { return {red, green, blue, alpha}; }
  platform::Color backgroundColor() const { return {bred, bgreen, bblue, balpha}; }

  bool operator==(const MyUI&) const = default;
};

}  // namespace settings
