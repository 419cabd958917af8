#include "pages/status/battery_graph_texts.h"

#include <algorithm>
#include <cmath>

#include "metrics/battery_info.h"

namespace pages::status {

std::string_view batteryStateKey(bool charged, bool charging) {
  if (charged) return "Charged Completed";
  if (charging) return "Charging";
  return "Not Charging";
}

BatteryGraphTexts batteryGraphTexts(const BatterySnapshot& snapshot,
                                    const std::function<std::string(std::string_view)>& localized) {
  BatteryGraphTexts texts;
  // A current capacity above the maximum (or a maximum of 0) must not give a
  // picture that does not exist or a bar past its end.
  texts.picture = "Battery-" + std::to_string(batteryLevel(snapshot.charge));
  texts.caption = metrics::Battery::formatTimeRemaining(snapshot.minutes);
  texts.bar = std::isfinite(snapshot.charge) ? std::clamp(snapshot.charge / 100.0, 0.0, 1.0) : 0.0;
  texts.state = localized(batteryStateKey(snapshot.charged, snapshot.charging));
  texts.cycles = localized("Charge Cycles:") + " " + std::to_string(snapshot.cycles);
  texts.current = localized("Current Capacity:") + " " + std::to_string(snapshot.current) + " mAh";
  texts.maximum = localized("Max Capacity:") + " " + std::to_string(snapshot.max) + " mAh";
  return texts;
}

}  // namespace pages::status
