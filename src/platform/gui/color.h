#pragma once
// The platform colour value (components 0...255, alpha 0...1) as a QColor.
#include <algorithm>

#include <QColor>

#include "platform/core/types.h"

namespace platform::gui {

inline QColor toQColor(const Color& c) {
  auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(unit(c.red / 255.0)), static_cast<float>(unit(c.green / 255.0)),
                          static_cast<float>(unit(c.blue / 255.0)), static_cast<float>(unit(c.alpha)));
}

}  // namespace platform::gui
