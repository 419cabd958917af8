#pragma once
// What the popover's battery graph shows for one reading: the picture level,
// the bar's fill, and the four legend texts. Plain C++, no Qt; any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pages/status/battery_box.h"

namespace pages::status {

struct BatteryGraphTexts {
  std::string picture;   // "Battery-<1...5>"
  std::string caption;   // time left as the battery reader formats it
  double bar = 0;        // the charge's fraction, 0...1
  std::string state;     // translated "Charged Completed", "Charging" or "Not Charging"
  std::string cycles;    // "Charge Cycles: 123"
  std::string current;   // "Current Capacity: 4000 mAh"
  std::string maximum;   // "Max Capacity: 5000 mAh"
};

// The state's English text: charged is tested before charging.
std::string_view batteryStateKey(bool charged, bool charging);

// `localized` translates an English text (the language table's key).
BatteryGraphTexts batteryGraphTexts(const BatterySnapshot& snapshot,
                                    const std::function<std::string(std::string_view)>& localized);

}  // namespace pages::status
