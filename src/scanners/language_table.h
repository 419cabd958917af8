#pragma once
// The language knowledge of the Clutter module's language scan: the table of
// every locale the platform knows (plus a fixed list of others) with the
// folder names an application may keep its resources for that language
// under, and whether the user uses the language; and the flag image of a
// found folder. Plain functions of the locale data and the user's language
// settings; they keep nothing.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace scanners {

// One row of the language table.
struct Language {
  std::vector<std::string> folders = {};  // "<name>.lproj"; a name may repeat
  std::string displayName = {};           // in the current locale
  bool enabled = false;                   // not in use: its folders may go
};

// What decides which languages are in use.
struct LanguageSettings {
  std::vector<std::string> preferredLanguages = {};  // tags, most wanted first ("fr-CA")
  std::string currentLocale = {};                    // identifier ("en_US")
};

// The identifiers of the languages in use: "en"; every prefix of each
// preferred tag and of the current locale, joined with "_" ("zh-Hant-TW"
// gives zh, zh_Hant, zh_Hant_TW); the current locale's language; and the
// legacy names of the Chinese scripts with the scripts (zh_CN with zh_Hans;
// zh_TW and zh_HK with zh_Hant) and of Norwegian Bokmål (no with nb).
std::unordered_set<std::string> inUseIdentifiers(const LanguageSettings& settings);

// The folder names of one identifier: "<identifier>.lproj" and then the
// names its parts give (the English name for a bare language).
std::vector<std::string> languageFolders(std::string_view identifier);

// The whole table for these settings, ordered by display name (byte order).
std::vector<Language> languagePacks(const LanguageSettings& settings);

}  // namespace scanners
