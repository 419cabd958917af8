#pragma once
// The six interface languages: each code names a "<code>.lproj" folder of the
// main bundle holding the string table "English". Codes that arrive from
// outside (the user defaults, a chooser) are checked against this table and
// only the table's own strings are used to build paths.
#include <array>
#include <optional>
#include <string_view>

namespace settings {

inline constexpr std::array<std::string_view, 6> kLanguageCodes{"en", "ja", "fr", "es", "de", "zh-Hant"};

// The table's own copy of `code`; nothing for any other string.
inline std::optional<std::string_view> knownLanguageCode(std::string_view code) {
  for (std::string_view known : kLanguageCodes)
    if (known == code) return known;
  return std::nullopt;
}

}  // namespace settings
