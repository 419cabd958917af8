#pragma once
// SwitchLanguageService decides the interface language, keeps the choice in
// the user defaults under "SwitchLanguageService" and loads the chosen
// "<code>.lproj" bundle. Never instantiated. The shell calls
// initUserLanguage() when its root view loads; a chooser calls
// setUserLanguage() and then posts "<File Name>changeLanguage", on which the
// shell copies getBundle() into model::LanguageBundle.
//
// Editions whose File Name contains "Brisvane" or "Sweepora" start in English
// at every launch. A stored value that is not one of the six codes counts as
// absent. Main thread only: nothing guards `bundle`.
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/bundle.h"

namespace settings {

class SwitchLanguageService {
 public:
  SwitchLanguageService() = delete;

  static constexpr std::string_view LocalLanguageKey = "SwitchLanguageService";

  // The bundle of the current language; absent until initUserLanguage() has
  // run (the pages then show the English wording).
  static inline std::optional<platform::Bundle> bundle;

  static void initUserLanguage();
  // Stores `language` and loads its bundle, unless it is already the stored
  // code. Anything but the six codes is refused with a printed line.
  static void setUserLanguage(std::string_view language);
  // The stored code, else the one derived from the system (nothing stored).
  static std::string getCurrentLanguage();
  static std::optional<platform::Bundle> getBundle() { return bundle; }
  // The stored code when it is one of the six.
  static std::optional<std::string> userLanguage();

  // The code for the user's first preferred language: "en", "ja", "es", "fr",
  // "de" or "zh-Hant" (every Chinese script) by prefix, else "en".
  static std::string languageFromSystem();
};

}  // namespace settings
