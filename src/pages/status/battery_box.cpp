#include "pages/status/battery_box.h"

#include <algorithm>
#include <cmath>

namespace pages::status {

double batteryBar(int64_t current, int64_t max) {
  if (max <= 0) return 0.0;
  return std::clamp(static_cast<double>(current) / static_cast<double>(max), 0.0, 1.0);
}

int64_t batteryLevel(double charge) {
  if (!std::isfinite(charge)) return 1;
  const double level = std::floor(charge / 20.0) + 1.0;
  return static_cast<int64_t>(std::clamp(level, 1.0, 5.0));
}

BatteryBox batteryBox(const BatterySnapshot& snapshot, const std::string& left, const std::string& timeText) {
  BatteryBox box;
  if (!snapshot.found) return box;
  box.found = true;
  box.bar = batteryBar(snapshot.current, snapshot.max);
  box.level = batteryLevel(snapshot.charge);
  box.levelPicture = "Battery-" + std::to_string(box.level);
  box.charging = snapshot.charging;
  box.info = timeText + " " + left + " (" + std::to_string(snapshot.current) + "/" + std::to_string(snapshot.max) + ")";
  return box;
}

}  // namespace pages::status
