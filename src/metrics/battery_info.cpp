#include "metrics/battery_info.h"

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "metrics/host_root.h"
#include "metrics/sampler_log.h"
#include "model/language_bundle.h"

namespace metrics {

std::string_view Battery::propertyName(Key key) {
  switch (key) {
    case Key::ACPowered: return "ExternalConnected";
    case Key::Amperage: return "Amperage";
    case Key::CurrentCapacity: return "CurrentCapacity";
    case Key::CycleCount: return "CycleCount";
    case Key::DesignCapacity: return "DesignCapacity";
    case Key::DesignCycleCount: return "DesignCycleCount9C";
    case Key::FullyCharged: return "FullyCharged";
    case Key::IsCharging: return "IsCharging";
    case Key::MaxCapacity: return "MaxCapacity";
    case Key::Temperature: return "Temperature";
    case Key::TimeRemaining: return "TimeRemaining";
  }
  return {};
}

int32_t Battery::open() {
  if (service) {
    printSamplerLine("WARNING", __FILE__, "open() - " + std::string(IOSERVICE_BATTERY) + " connection already open");
    return kIOReturnStillOpen;
  }
  service = ::platform::host::BatteryService::open(hostRoot());
  // Most desktops have no battery: say so once, not at every refresh, and
  // again only after a battery was found in between.
  static std::atomic<bool> missingReported{false};
  if (service) {
    missingReported = false;
    return 0;
  }
  if (!missingReported.exchange(true))
    printSamplerLine("ERROR", __FILE__, "open() - " + std::string(IOSERVICE_BATTERY) + " service not found");
  return kIOReturnNotFound;
}

int32_t Battery::close() {
  if (!service) return 0;
  int error = service->close();
  service.reset();
  if (error != 0) printSamplerLine("ERROR", __FILE__, "close() - Failed to close");
  return error;
}

int64_t Battery::integer(Key key) const {
  if (!service) return 0;
  return service->integerProperty(propertyName(key)).value_or(0);
}

bool Battery::flag(Key key) const {
  if (!service) return false;
  return service->flagProperty(propertyName(key)).value_or(false);
}

int64_t Battery::currentCapacity() const { return integer(Key::CurrentCapacity); }
int64_t Battery::maxCapactiy() const { return integer(Key::MaxCapacity); }
int64_t Battery::designCapacity() const { return integer(Key::DesignCapacity); }
int64_t Battery::cycleCount() const { return integer(Key::CycleCount); }
int64_t Battery::designCycleCount() const { return integer(Key::DesignCycleCount); }

int64_t Battery::timeRemaining() const {
  if (!service) return kTimeRemainingUnknown;
  return service->integerProperty(propertyName(Key::TimeRemaining)).value_or(kTimeRemainingUnknown);
}

bool Battery::isACPowered() const { return flag(Key::ACPowered); }
bool Battery::isCharging() const { return flag(Key::IsCharging); }
bool Battery::isCharged() const { return flag(Key::FullyCharged); }

double Battery::chargeOf(int64_t current, int64_t maximum) {
  if (maximum <= 0) return 0;
  return static_cast<double>(current * 100 / maximum);
}

double Battery::charge() const {
  int64_t current = currentCapacity();
  return chargeOf(current, maxCapactiy());
}

std::string Battery::formatTimeRemaining(int64_t minutes) {
  if (minutes == kTimeRemainingUnknown) return model::LanguageBundle::localized("Calculating");
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, minutes / 60, minutes % 60);
  return text;
}

std::string Battery::timeRemainingFormatted() const { return formatTimeRemaining(timeRemaining()); }

double Battery::temperatureOf(double hundredths, TemperatureUnit unit) {
  double celsius = hundredths / 100.0;
  switch (unit) {
    case TemperatureUnit::Celsius: return std::ceil(celsius);
    case TemperatureUnit::Fahrenheit: return std::ceil(toFahrenheit(celsius));
    case TemperatureUnit::Kelvin: return std::ceil(toKelvin(celsius));
  }
  return std::ceil(celsius);
}

double Battery::temperature(TemperatureUnit unit) const {
  double hundredths = service ? service->realProperty(propertyName(Key::Temperature)).value_or(0) : 0;
  return temperatureOf(hundredths, unit);
}

}  // namespace metrics
