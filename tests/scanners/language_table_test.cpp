/*
 * Checks how language identifiers turn into the rows of the language table: which languages count
 * as in use, which folder names belong to an identifier and which rows come out enabled. Preferred
 * languages and the current locale are passed in as settings, so the results do not depend on the
 * machine's own. Flag codes are checked separately, as a plain mapping from name to code.
 */
#include "scanners/language_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scanners/application_junk_service.h"

namespace {

using scanners::ApplicationJunkService;
using scanners::Language;
using scanners::LanguageSettings;
using Strings = std::vector<std::string>;

// Returned as a set, so neither the order nor repeated identifiers matter to the comparison.
std::set<std::string> inUse(Strings preferred, std::string current) {
  auto ids =
      scanners::inUseIdentifiers({.preferredLanguages = std::move(preferred), .currentLocale = std::move(current)});
  return {ids.begin(), ids.end()};
}

// Hyphens become underscores and each shorter prefix is added, so "zh-Hans-CN" gives zh, zh_Hans
// and zh_Hans_CN, and also zh_CN without the script. English is present even with no settings at
// all.
TEST(LanguageTable, LanguagesInUse) {
  const struct {
    const char* name;
    Strings preferred;
    std::string current;
    std::set<std::string> expected;
  } cases[] = {
      {"English is always in use", {}, "", {"en"}},
      {"regional tags and the current locale", {"en-US", "fr-CA"}, "en_US", {"en", "en_US", "fr", "fr_CA"}},
      {"every prefix of a long tag", {"zh-Hans-CN"}, "en", {"en", "zh", "zh_Hans", "zh_Hans_CN", "zh_CN"}},
      {"legacy names of Traditional Chinese",
       {"zh-Hant-TW"},
       "en",
       {"en", "zh", "zh_Hant", "zh_Hant_TW", "zh_TW", "zh_HK"}},
      {"a legacy name brings its script", {"zh-TW"}, "en", {"en", "zh", "zh_TW", "zh_Hant", "zh_HK"}},
      {"Norwegian Bokmal keeps its older name", {"nb-NO"}, "en", {"en", "nb", "nb_NO", "no"}},
      {"the current locale's language and prefixes", {}, "de_CH_1901", {"en", "de", "de_CH", "de_CH_1901"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inUse(c.preferred, c.current), c.expected);
  }
}

// The lists are compared in order and with repeats. The hyphen form joins language, script and
// region, but a variant keeps its underscore: en_US_POSIX gives "en-US_POSIX".
TEST(LanguageTable, FolderNamesFromTheIdentifiersParts) {
  const struct {
    const char* identifier;
    Strings folders;
  } cases[] = {
      {"fr", {"fr.lproj", "French.lproj"}},
      {"fr_CA", {"fr_CA.lproj", "fr-CA.lproj", "fr_CA.lproj"}},
      {"zh_Hans", {"zh_Hans.lproj", "zh-Hans.lproj", "zh_Hans.lproj"}},
      {"sr_Latn_RS", {"sr_Latn_RS.lproj", "sr-Latn-RS.lproj", "sr_Latn_RS.lproj"}},
      {"en_US_POSIX", {"en_US_POSIX.lproj", "en-US_POSIX.lproj", "en_US_POSIX.lproj"}},
      {"md", {"md.lproj"}},  // no English name to add
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(scanners::languageFolders(c.identifier), c.folders);
  }
}

TEST(LanguageTable, TableCoversThePlatformAndTheExtraIdentifiers) {
  // These settings put en, en_US, en_US_POSIX, fr and fr_CA in use; the enabled flags below follow
  // from that.
  const auto table = scanners::languagePacks({.preferredLanguages = {"fr-CA"}, .currentLocale = "en_US_POSIX"});
  ASSERT_GT(table.size(), ApplicationJunkService::WHILE_LIST.size());
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const Language& a, const Language& b) { return a.displayName < b.displayName; }));

  // Finds a row by its first folder, the one named after the identifier. The pointer goes into
  // table and is null when there is no such row.
  auto row = [&table](const std::string& firstFolder) -> const Language* {
    auto it =
        std::find_if(table.begin(), table.end(), [&](const Language& l) { return l.folders.front() == firstFolder; });
    return it == table.end() ? nullptr : &*it;
  };
  // A multiset keeps repeats, so a count of exactly 1 shows that an identifier is neither missing
  // nor listed twice.
  std::multiset<std::string> firstFolders;
  for (const Language& language : table) {
    firstFolders.insert(language.folders.front());
    for (const std::string& folder : language.folders) EXPECT_NE(folder, "Base.lproj");
  }
  for (std::string_view id : ApplicationJunkService::WHILE_LIST)
    EXPECT_EQ(firstFolders.count(std::string(id) + ".lproj"), 1u) << id;

  ASSERT_TRUE(row("en.lproj"));
  EXPECT_EQ(row("en.lproj")->folders, (Strings{"en.lproj", "English.lproj"}));
  EXPECT_FALSE(row("en.lproj")->enabled);
  EXPECT_FALSE(row("fr.lproj")->enabled);
  EXPECT_FALSE(row("fr_CA.lproj")->enabled);
  // Sharing a language with one in use is not enough to disable a regional row: fr_FR and en_GB
  // stay enabled beside fr_CA and en_US.
  EXPECT_TRUE(row("fr_FR.lproj")->enabled);
  EXPECT_TRUE(row("en_GB.lproj")->enabled);
  EXPECT_EQ(row("fr.lproj")->displayName, "French");
}

// Accepts identifiers as well as English names. A region is usually dropped (pt_BR gives pt), but
// zh_HK and zh_TW have codes of their own. A code without a mapping comes back whole, so "kok" is
// not cut to "ko".
TEST(LanguageTable, FlagCodes) {
  const struct {
    const char* name;
    const char* flag;
  } cases[] = {
      {"ar", "ar"},    {"zh_HK", "hk"},   {"zh_TW", "tw"},    {"zh_Hant", "cn"}, {"zh-Hans", "cn"},
      {"fr", "fr"},    {"French", "fr"},  {"German", "de"},   {"it", "it"},      {"ja", "ja"},
      {"pt_BR", "pt"}, {"Russian", "ru"}, {"es_419", "es"},   {"cy", "cy"},      {"en_GB", "en"},
      {"uk", "en"},    {"ko", "ko"},      {"Japanese", "es"}, {"sv", "sv"},      {"kok", "kok"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationJunkService::changeLanguageBriefly(c.name), c.flag) << c.name;
}

}  // namespace
