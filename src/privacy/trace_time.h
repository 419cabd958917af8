#pragma once
// How the browsers' stores count time, and the conversion of a stored time
// into a date. A stored value v means v / unitsPerSecond - epochOffset
// seconds after 1970-01-01 00:00:00 UTC.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/types.h"

namespace privacy {

struct TimeBase {
  int64_t unitsPerSecond;  // divides 1'000'000'000
  int64_t epochOffset;     // seconds from the store's epoch to 1970
};

// Microseconds since 1601-01-01 (Google Chrome's visits, downloads, cookies, logins).
inline constexpr TimeBase kChromeTime{1'000'000, 11'644'473'600};
// Microseconds since 1970 (Firefox's databases).
inline constexpr TimeBase kUnixMicroseconds{1'000'000, 0};
// Milliseconds since 1970 (Firefox's logins.json).
inline constexpr TimeBase kUnixMilliseconds{1'000, 0};
// Seconds since 1970 (Google Chrome's autofill).
inline constexpr TimeBase kUnixSeconds{1, 0};
// Seconds since 2001-01-01 00:00:00 UTC (Safari).
inline constexpr TimeBase kAppleReferenceSeconds{1, -978'307'200};

// Integers convert exactly; other numbers ("600000000.5", "1e3") as doubles.
// Nothing for a text that is not a number (an empty one: a NULL column), and
// for a moment the platform's dates cannot hold.
std::optional<platform::Date> dateFromStoredTime(std::string_view text, TimeBase base);
std::optional<platform::Date> dateFromStoredTime(int64_t value, TimeBase base);
std::optional<platform::Date> dateFromStoredTime(double value, TimeBase base);

// What an entry without a date shows.
platform::Date noDate();

}  // namespace privacy
