// Stored times to dates, and composite keys, as the readers store them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "privacy/trace_key.h"
#include "privacy/trace_time.h"
#include "privacy_fixture.h"

namespace {

using namespace privacy;
using privacytest::seconds;

TEST(TraceTime, EachColumnUsesItsOwnTimeBase) {
  struct Case {
    const char* column;
    const char* stored;
    TimeBase base;
    double expected;  // seconds since 1970
  };
  const Case cases[] = {
      // Google Chrome: microseconds since 1601 for visits, downloads, cookies and logins.
      {"visits.visit_time", "13300000000000000", kChromeTime, 1655526400},  // 2022-06-18 04:26:40
      {"downloads.start_time", "13300000000000001", kChromeTime, 1655526400.000001},
      {"cookies.creation_utc", "11644473600000000", kChromeTime, 0},
      {"logins.date_created", "13300000000500000", kChromeTime, 1655526400.5},
      {"autofill.date_created", "1655526400", kUnixSeconds, 1655526400},
      // Firefox: microseconds since 1970; logins.json milliseconds.
      {"moz_historyvisits.visit_date", "90000000", kUnixMicroseconds, 90},
      {"moz_keywords last_visit_date", "11100000", kUnixMicroseconds, 11.1},
      {"moz_formhistory.firstUsed", "10000000", kUnixMicroseconds, 10},
      {"logins.json timeCreated", "90000", kUnixMilliseconds, 90},
      // Safari: seconds since 2001-01-01 00:00:00 UTC, with fractions.
      {"history_visits.visit_time", "0", kAppleReferenceSeconds, 978307200},
      {"history_visits.visit_time", "600000000.0", kAppleReferenceSeconds, 1578307200},
      {"history_visits.visit_time", "-0.5", kAppleReferenceSeconds, 978307199.5},
      {"leading blanks", "  42", kUnixSeconds, 42},
      {"a number and more", "12abc", kUnixSeconds, 12},
  };
  for (const auto& c : cases) {
    auto date = dateFromStoredTime(std::string(c.stored), c.base);
    ASSERT_TRUE(date.has_value()) << c.column;
    EXPECT_NEAR(seconds(*date), c.expected, 1e-6) << c.column << " = " << c.stored;
  }
}

TEST(TraceTime, NoNumberOrNoRepresentableMomentIsNoDate) {
  for (const char* stored : {"", "abc", " ", "nan", "1e300"})
    EXPECT_FALSE(dateFromStoredTime(std::string(stored), kChromeTime).has_value()) << stored;
  // Chrome's "no time" is 0: 1601, before anything the dates can hold.
  EXPECT_FALSE(dateFromStoredTime(std::string("0"), kChromeTime).has_value());
  EXPECT_FALSE(dateFromStoredTime(INT64_MAX, kUnixSeconds).has_value());
  EXPECT_FALSE(dateFromStoredTime(INT64_MIN, kChromeTime).has_value());
  EXPECT_FALSE(dateFromStoredTime(std::nan(""), kUnixSeconds).has_value());
  EXPECT_FALSE(dateFromStoredTime(INFINITY, kUnixSeconds).has_value());
}

TEST(TraceKey, CompositeKeysKeepTheirPartsApart) {
  const std::vector<std::vector<std::string>> cases = {
      {"17", "17"},
      {"https://a.example/", "https://a.example/", "me"},
      {"email", "a,b"},
      {"100%", "%2C", ",,"},
      {"", "", ""},
      {"name", ""},
  };
  for (const auto& parts : cases) {
    const std::string key = compositeKey(parts);
    EXPECT_EQ(keyParts(key), parts) << key;
  }
  EXPECT_EQ(compositeKey({"17", "17"}), "17,17");
  EXPECT_EQ(compositeKey({"email", "a,b"}), "email,a%2Cb");
  EXPECT_EQ(compositeKey({"name", ""}), "name,");
  // Two logins that differ only in the user name differ only after the second ",".
  EXPECT_EQ(compositeKey({"o", "r", "ann"}).substr(0, 4), compositeKey({"o", "r", "bob"}).substr(0, 4));
  // A stray "%" is kept rather than refused.
  EXPECT_EQ(keyParts("50%,x%2"), (std::vector<std::string>{"50%", "x%2"}));
}

}  // namespace
