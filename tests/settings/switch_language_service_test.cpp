/*
 * Checks how the interface language is picked at start-up, changed by the user and remembered. The
 * outcome depends on the saved code in the user defaults, the locale variables and the edition in
 * Info.plist, so the tests set these up before they call SwitchLanguageService. The saved code and
 * the loaded bundle are checked separately because they can disagree: with no language folder the
 * code is stored but no bundle is loaded.
 */
#include "settings/switch_language_service.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "settings/interface_languages.h"
#include "settings/settings_fixture.h"

namespace {

using settings::SwitchLanguageService;
using settingstest::FixtureBundle;
using settingstest::LocaleEnv;
using settingstest::ScopedLocaleEnv;
namespace plist = platform::plist;

constexpr std::string_view kKey = SwitchLanguageService::LocalLanguageKey;

// A bundle of the given edition with all six language folders.
std::unique_ptr<FixtureBundle> editionBundle(const std::string& fileName) {
  // Held by pointer because FixtureBundle deletes its copy operations, so a named local could not
  // be returned by value.
  auto bundle = std::make_unique<FixtureBundle>(plist::Dictionary{{"File Name", fileName}});
  for (std::string_view code : settings::kLanguageCodes) bundle->writeStrings(std::string(code), {{"OK", "ok"}});
  return bundle;
}

std::string bundleCode() {
  auto bundle = SwitchLanguageService::getBundle();
  if (!bundle) return "(none)";
  // The code is the folder name without its extension: ".../zh-Hant.lproj" gives "zh-Hant".
  return std::filesystem::path(bundle->resourcePath()).stem().string();
}

struct StartCase {
  const char* name;
  std::string edition;
  std::optional<plist::Value> saved;
  std::vector<std::pair<std::string, std::string>> env;
  std::string expected;
};

TEST(SwitchLanguageService, StartUpLanguage) {
  // A saved value that is not exactly a supported code counts as no choice, and the locale
  // decides: "EN" with es_ES ends as "es". A locale with no match, such as pt_BR, gives "en",
  // while zh_CN gives "zh-Hant". Sweepora drops even a valid saved "fr" in favour of "en", and
  // BrisvaneX ignores de_DE.
  const std::vector<StartCase> cases = {
      {"first launch, Japanese system", "Keldrove", std::nullopt, {{"LANG", "ja_JP.UTF-8"}}, "ja"},
      {"first launch, Brazilian system", "Keldrove", std::nullopt, {{"LANG", "pt_BR.UTF-8"}}, "en"},
      {"first launch, Simplified Chinese", "Keldrove", std::nullopt, {{"LANGUAGE", "zh_CN:en"}}, "zh-Hant"},
      {"first launch, no locale at all", "Keldrove", std::nullopt, {}, "en"},
      {"first launch, C locale", "Ostrana", std::nullopt, {{"LC_ALL", "C"}}, "en"},
      {"saved choice kept", "Keldrove", plist::Value("fr"), {{"LANG", "de_DE"}}, "fr"},
      {"saved zh-Hant kept", "Ostrana", plist::Value("zh-Hant"), {{"LANG", "en_US"}}, "zh-Hant"},
      {"saved path-like code is absent", "Keldrove", plist::Value("../../etc"), {{"LANG", "de_DE"}}, "de"},
      {"saved code in another case is absent", "Keldrove", plist::Value("EN"), {{"LANG", "es_ES"}}, "es"},
      {"saved number is absent", "Keldrove", plist::Value(int64_t{5}), {{"LC_ALL", "es_ES"}}, "es"},
      {"Sweepora restores English", "Sweepora", plist::Value("fr"), {{"LANG", "fr_FR"}}, "en"},
      {"Brisvane first launch is English", "BrisvaneX", std::nullopt, {{"LANG", "de_DE"}}, "en"},
  };
  for (const auto& c : cases) {
    auto bundle = editionBundle(c.edition);
    // Clears the machine's own locale variables first; without that, the case with no locale would
    // depend on where the test runs.
    ScopedLocaleEnv env(c.env);
    // Must follow the bundle, which redirects the defaults to its own new file, and precede
    // initUserLanguage(), which reads them.
    if (c.saved) platform::UserDefaults::standard().set(kKey, *c.saved);

    SwitchLanguageService::initUserLanguage();

    EXPECT_EQ(platform::UserDefaults::standard().string(kKey), c.expected) << c.name;
    EXPECT_EQ(bundleCode(), c.expected) << c.name;
  }
}

TEST(SwitchLanguageService, ChoosingTheStoredCodeChangesNothing) {
  auto bundle = editionBundle("Keldrove");
  ScopedLocaleEnv env(LocaleEnv{{"LANG", "de_DE"}});
  SwitchLanguageService::initUserLanguage();
  auto before = SwitchLanguageService::getBundle();
  // With the file gone, any write is visible: had choosing "de" again saved something, the file
  // would be back.
  std::filesystem::remove(platform::UserDefaults::standard().filePath());

  SwitchLanguageService::setUserLanguage("de");

  EXPECT_TRUE(SwitchLanguageService::getBundle() == before);
  EXPECT_FALSE(std::filesystem::exists(platform::UserDefaults::standard().filePath()));
}

TEST(SwitchLanguageService, ChoosingAnotherCodeStoresAndLoadsItEvenInEnglishEditions) {
  auto bundle = editionBundle("Sweepora");
  SwitchLanguageService::initUserLanguage();
  ASSERT_EQ(bundleCode(), "en");

  // Sweepora forces English at start-up only; a later explicit choice is still honoured.
  SwitchLanguageService::setUserLanguage("ja");

  EXPECT_EQ(bundleCode(), "ja");
  EXPECT_EQ(SwitchLanguageService::getCurrentLanguage(), "ja");
  // Written through: a fresh reader of the same file sees it.
  platform::UserDefaults reread(platform::UserDefaults::standard().filePath());
  EXPECT_EQ(reread.string(kKey), "ja");
}

TEST(SwitchLanguageService, UnknownCodesAreRefused) {
  auto bundle = editionBundle("Keldrove");
  ScopedLocaleEnv env(LocaleEnv{{"LANG", "fr_FR"}});
  SwitchLanguageService::initUserLanguage();

  // Covers a path, an unsupported language, an empty code and a wrong letter case. The stored "fr"
  // has to survive them.
  for (const char* code : {"../en", "pt", "", "EN"}) SwitchLanguageService::setUserLanguage(code);

  EXPECT_EQ(platform::UserDefaults::standard().string(kKey), "fr");
  EXPECT_EQ(bundleCode(), "fr");
}

TEST(SwitchLanguageService, CurrentLanguageWithNothingStoredIsDerivedAndNotSaved) {
  auto bundle = editionBundle("Sweepora");
  ScopedLocaleEnv env(LocaleEnv{{"LANG", "de_DE.UTF-8"}});

  EXPECT_FALSE(SwitchLanguageService::getBundle().has_value());
  // initUserLanguage() is not called here, so the English rule for Sweepora has not been applied
  // and the locale alone gives "de". The checks below come after this call to show that asking for
  // the language stores nothing.
  EXPECT_EQ(SwitchLanguageService::getCurrentLanguage(), "de");
  EXPECT_EQ(SwitchLanguageService::userLanguage(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(platform::UserDefaults::standard().filePath()));
}

TEST(SwitchLanguageService, MissingLanguageFolderLeavesNoBundle) {
  // Uses the plain fixture, not editionBundle(), so that no .lproj folder exists.
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  ScopedLocaleEnv env(LocaleEnv{{"LANG", "ja_JP"}});

  SwitchLanguageService::initUserLanguage();

  EXPECT_EQ(platform::UserDefaults::standard().string(kKey), "ja");
  EXPECT_FALSE(SwitchLanguageService::getBundle().has_value());
}

}  // namespace
