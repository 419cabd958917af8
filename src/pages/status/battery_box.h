#pragma once
// What the overview's battery box shows for one battery reading: a value
// snapshot taken off the main thread, and the texts, bar and picture made
// from it. Plain values and functions, no Qt; any thread.
#include <cstdint>
#include <string>

namespace pages::status {

// One reading of the battery, copied out so the main thread never waits on
// the battery's attributes.
struct BatterySnapshot {
  bool found = false;
  bool charged = false;
  bool charging = false;
  double charge = 0;     // whole percent of the maximum capacity
  int64_t current = 0;   // capacities as the battery reports them
  int64_t max = 0;
  int64_t cycles = 0;
  int64_t minutes = 0;   // time left; the "unknown" sentinel when not known
  bool operator==(const BatterySnapshot&) const = default;
};

struct BatteryBox {
  bool found = false;         // false: only the bar shows, full
  double bar = 1.0;           // 0...1
  int64_t level = 1;          // 1...5
  std::string levelPicture;   // "Battery-<level>"
  bool charging = false;      // picture "Battery-Charged", else the text
  std::string info;           // "2:05 left (4210/5000)"
};

// `left` is the translated "left", `timeText` the formatted time left.
BatteryBox batteryBox(const BatterySnapshot& snapshot, const std::string& left, const std::string& timeText);

// current / max within 0...1; 0 when the maximum is 0 or below.
double batteryBar(int64_t current, int64_t max);
// floor(charge / 20) + 1 within 1...5.
int64_t batteryLevel(double charge);

}  // namespace pages::status
