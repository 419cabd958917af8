#pragma once
// Locale data: the locale identifiers the platform knows ("fr", "fr_CA",
// "zh_Hans_CN", "en_US_POSIX"), their parts, and their names in a language.
// Identifiers are ICU's ("_" between parts; "-" is read as "_" too).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::locales {

// The locale whose names are plain English ("French", "German").
inline constexpr std::string_view kEnglishPOSIX = "en_US_POSIX";

struct Components {
  std::string language;  // "zh"; lower case
  std::string script;    // "Hans"
  std::string region;    // "CN"
  std::string variant;   // "POSIX"
};

// Every locale the locale data has, in no particular order.
std::vector<std::string> availableLocaleIdentifiers();

// The parts of an identifier; empty parts for what it does not hold.
Components components(std::string_view identifier);

// The user's current locale, from the locale environment ("en_US_POSIX"
// when none is set), and its language code.
std::string currentLocaleIdentifier();
std::string currentLanguageCode();

// Names of locales in one display language. Made by the caller and used on
// one thread at a time.
class DisplayNames {
 public:
  explicit DisplayNames(std::string_view displayLocale);
  ~DisplayNames();
  DisplayNames(const DisplayNames&) = delete;
  DisplayNames& operator=(const DisplayNames&) = delete;

  // "French (Canada)" for "fr_CA" in English; nothing when the locale data
  // does not know the language or region (no code is made up in its place).
  std::optional<std::string> of(std::string_view identifier) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::locales
