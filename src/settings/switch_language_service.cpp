/*
 * Chooses the interface language from the stored code, the system's preference and the edition,
 * then saves it and loads its bundle. Codes are exchanged for the table's own strings before they
 * are stored or name a folder. Choosing and loading are separate from getCurrentLanguage(), which
 * answers without changing anything.
 */
#include "settings/switch_language_service.h"

#include <array>
#include <iostream>
#include <utility>

#include "model/app_module_service.h"
#include "platform/resources/preferred_languages.h"
#include "platform/resources/user_defaults.h"
#include "settings/interface_languages.h"

namespace settings {
namespace {

bool startsInEnglish() {
  const std::string fileName = model::AppModuleService::fileName();
  return fileName.find("Brisvane") != std::string::npos || fileName.find("Sweepora") != std::string::npos;
}

// Skips the write when the code is already stored. A failed save is just printed, and the callers
// go on to load the bundle, so the choice still holds for this run.
void store(std::string_view code) {
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.string(SwitchLanguageService::LocalLanguageKey) == code) return;
  if (!defaults.set(SwitchLanguageService::LocalLanguageKey, platform::plist::Value(code)))
    std::cerr << "Could not save the interface language " << code << std::endl;
}

// `code` is one of the table's own strings, so the folder name is fixed.
std::optional<platform::Bundle> loadBundle(std::string_view code) {
  auto lproj = platform::Bundle::main().localizationBundle(code);
  if (!lproj) std::cerr << "Language folder missing: " << code << ".lproj" << std::endl;
  return lproj;
}

}  // namespace

std::string SwitchLanguageService::languageFromSystem() {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPrefixes{{
      {"en", "en"}, {"ja", "ja"}, {"es", "es"}, {"fr", "fr"}, {"de", "de"}, {"zh", "zh-Hant"}}};
  auto preferred = platform::preferredLanguages();
  if (preferred.empty()) return "en";
  const std::string& first = preferred.front();
  // "fr-CA" gives "fr" and "zh-Hans" gives "zh-Hant", while "pt-BR" matches no prefix and falls
  // back to "en".
  for (const auto& [prefix, code] : kPrefixes)
    if (first.starts_with(prefix)) return std::string(code);
  return "en";
}

std::optional<std::string> SwitchLanguageService::userLanguage() {
  auto stored = platform::UserDefaults::standard().string(LocalLanguageKey);
  if (!stored || !knownLanguageCode(*stored)) return std::nullopt;
  return stored;
}

void SwitchLanguageService::initUserLanguage() {
  std::string_view code;
  if (auto stored = userLanguage()) {
    // The view must point into the static table: `stored` is gone after this block, but `code` is
    // used until the end of the method.
    code = *knownLanguageCode(*stored);
  } else {
    // Dereferenced without a check because languageFromSystem() returns codes from the table. A
    // code added to its prefixes must be added to kLanguageCodes as well.
    code = *knownLanguageCode(languageFromSystem());
    if (startsInEnglish()) code = "en";
    store(code);
  }
  // Applies to a stored choice too: in these editions a saved "ja" is replaced by "en" at the next
  // launch.
  if (startsInEnglish()) {
    code = "en";
    store(code);
  }
  bundle = loadBundle(code);
}

void SwitchLanguageService::setUserLanguage(std::string_view language) {
  auto code = knownLanguageCode(language);
  if (!code) {
    std::cerr << "Unknown interface language: " << language << std::endl;
    return;
  }
  // Returning here leaves `bundle` as it is, which relies on initUserLanguage() having loaded the
  // stored language before.
  if (platform::UserDefaults::standard().string(LocalLanguageKey) == *code) return;
  store(*code);
  bundle = loadBundle(*code);
}

std::string SwitchLanguageService::getCurrentLanguage() {
  if (auto stored = userLanguage()) return *stored;
  return languageFromSystem();
}

}  // namespace settings
