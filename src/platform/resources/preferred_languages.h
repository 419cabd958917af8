#pragma once
// The user's preferred interface languages, most wanted first, as BCP 47-like
// tags ("fr-CA", "zh-Hant-TW", "en"). Read from the locale environment the way
// gettext does: every entry of LANGUAGE, then the messages locale (the first
// of LC_ALL, LC_MESSAGES, LANG that is set).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "fr_CA.UTF-8@euro" -> "fr-CA"; "C", "POSIX" and their codeset forms -> "en";
// the empty string for an empty entry.
std::string normaliseLanguageTag(std::string_view localeName);

// From the process environment. Empty when no variable names a language.
std::vector<std::string> preferredLanguages();

// The same, reading variables through `getenv` (returns nullptr when unset).
std::vector<std::string> preferredLanguages(const std::function<const char*(const char*)>& getenv);

}  // namespace platform
