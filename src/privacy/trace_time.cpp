#include "privacy/trace_time.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace privacy {
namespace {

using Nanoseconds = std::chrono::nanoseconds;
static_assert(std::is_same_v<platform::Date::duration, Nanoseconds>,
              "the range checks below assume nanosecond dates");

// The whole seconds a nanosecond date can hold on either side of 1970, less
// one so the sub-second part cannot carry it over.
constexpr int64_t kMaxSeconds = 9'223'372'035;

}  // namespace

std::optional<platform::Date> dateFromStoredTime(int64_t value, TimeBase base) {
  int64_t seconds = value / base.unitsPerSecond;
  const int64_t fraction = value % base.unitsPerSecond;  // same sign as value
  if (__builtin_sub_overflow(seconds, base.epochOffset, &seconds)) return std::nullopt;
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return std::nullopt;
  const int64_t nanos = seconds * 1'000'000'000 + fraction * (1'000'000'000 / base.unitsPerSecond);
  return platform::Date(Nanoseconds(nanos));
}

std::optional<platform::Date> dateFromStoredTime(double value, TimeBase base) {
  const double seconds =
      value / static_cast<double>(base.unitsPerSecond) - static_cast<double>(base.epochOffset);
  if (!std::isfinite(seconds) || std::fabs(seconds) > static_cast<double>(kMaxSeconds)) return std::nullopt;
  return platform::Date(std::chrono::duration_cast<Nanoseconds>(std::chrono::duration<double>(seconds)));
}

std::optional<platform::Date> dateFromStoredTime(std::string_view text, TimeBase base) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int64_t integer = 0;
  if (auto [end, ec] = std::from_chars(first, last, integer); ec == std::errc() && end == last)
    return dateFromStoredTime(integer, base);
  // Otherwise the number at the start of the text, as far as it goes.
  double real = 0;
  if (auto [end, ec] = std::from_chars(first, last, real); ec == std::errc() && end != first)
    return dateFromStoredTime(real, base);
  return std::nullopt;
}

platform::Date noDate() { return platform::distantPast(); }

}  // namespace privacy
