#pragma once
// Battery samples the machine's battery: capacities, cycle counts, charging
// state, time left and temperature.
//
// A caller makes one for a single refresh: open(), read only when it returned
// 0, close() after the last reading (the destructor lets go of the battery
// too). A machine without a battery is ordinary: open() says
// kIOReturnNotFound and the caller shows its no-battery state. Readers of a
// sampler that is not open answer 0 or false. Move-only (it holds the open
// battery); use it on one thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_battery.h"

namespace metrics {

class Battery {
 public:
  enum class TemperatureUnit { Celsius, Fahrenheit, Kelvin };

  static constexpr int32_t kIOReturnStillOpen = static_cast<int32_t>(0xE00002CDu);
  static constexpr int32_t kIOReturnNotFound = static_cast<int32_t>(0xE00002F0u);
  // timeRemaining() when the time left cannot be known yet.
  static constexpr int64_t kTimeRemainingUnknown = ::platform::host::kTimeRemainingUnknown;

  Battery() = default;
  Battery(Battery&&) = default;
  Battery& operator=(Battery&&) = default;

  // 0 when the battery is found and now held; kIOReturnStillOpen (the held
  // battery is kept) or kIOReturnNotFound, each with its printed line. The
  // not-found line is printed once while the battery stays missing, by every
  // sampler of the process together.
  int32_t open();
  // Lets the battery go; 0, or the errno of the failed release (printed).
  int32_t close();

  int64_t currentCapacity() const;
  int64_t maxCapactiy() const;
  int64_t designCapacity() const;
  int64_t cycleCount() const;
  // No kernel keeps it: 0.
  int64_t designCycleCount() const;
  // Minutes; kTimeRemainingUnknown when it cannot be known yet.
  int64_t timeRemaining() const;
  bool isACPowered() const;
  bool isCharging() const;
  bool isCharged() const;

  // Whole percent of the maximum capacity, by integer arithmetic (29 of 100
  // is 29); 0 when the maximum is 0.
  double charge() const;
  // "h:mm"; the translated "Calculating" while the time is unknown.
  std::string timeRemainingFormatted() const;
  // Rounded up to a whole degree after the conversion.
  double temperature(TemperatureUnit unit = TemperatureUnit::Celsius) const;

  // The arithmetic of the three above, for given readings.
  static double chargeOf(int64_t current, int64_t maximum);
  static std::string formatTimeRemaining(int64_t minutes);
  // `hundredths` of a degree Celsius.
  static double temperatureOf(double hundredths, TemperatureUnit unit);

 private:
  // Registry property names, by the readers' keys.
  enum class Key {
    ACPowered,
    Amperage,
    CurrentCapacity,
    CycleCount,
    DesignCapacity,
    DesignCycleCount,
    FullyCharged,
    IsCharging,
    MaxCapacity,
    Temperature,
    TimeRemaining,
  };
  static std::string_view propertyName(Key key);
  static constexpr std::string_view IOSERVICE_BATTERY = "AppleSmartBattery";

  static double toFahrenheit(double temperature) { return temperature * 1.8 + 32.0; }
  static double toKelvin(double temperature) { return temperature + 273.15; }

  int64_t integer(Key key) const;
  bool flag(Key key) const;

  std::optional<::platform::host::BatteryService> service;
};

}  // namespace metrics
