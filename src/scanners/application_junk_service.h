#pragma once
// ApplicationJunkService is the Clutter module's scanner: a "Mail" category
// gets the attachment files of the user's mail accounts, an "iTunes" category
// the device backups, a "Localization" category the language folders of the
// applications for languages the user does not use; other categories keep
// what the catalogue gave them. Never instantiated.
//
// scan() runs on the caller's (global) queue, copies the categories in a
// main-queue step and publishes them with done in one main-queue step; every
// callback reaches the caller on the main queue, done last, and its
// percentage steps add up to exactly 1.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "model/catalogue_records.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/fs/fs.h"
#include "platform/fs/url.h"
#include "scanners/language_table.h"
#include "scanners/scan_steps.h"

namespace scanners {

class ApplicationJunkService : public model::Services {
 public:
  ApplicationJunkService() = delete;

  static constexpr int64_t moduleIndex = model::module_index::kClutter;

  // Locale identifiers recognised besides the platform's own.
  static constexpr std::array<std::string_view, 31> WHILE_LIST{
      // clang-format off
      "ach", "an", "ast", "ay", "bi", "co", "fur", "gd", "gn", "ia", "jv", "ku", "la", "mi", "md", "no",
      "oc", "qu", "sa", "sd", "se", "su", "tet", "tk_Cyrl", "tl", "tlh", "tt", "wa", "yi", "zh_CN", "zh_TW",
      // clang-format on
  };

  // The folder whose top-level items the language scan examines.
  static platform::Url APPLICATIONS_PATH();
  // The current locale's identifier, taken at first use and kept for the run.
  static const std::string& currentLocale();
  // The user's preferred languages and the current locale, or what a test set.
  static LanguageSettings languageSettings();
  static void setLanguageSettingsForTesting(std::optional<LanguageSettings> settings);

  static void scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done);

  // Each replaces the category's files and size.
  static void scanMail(model::Category& category, ProgressHandler progress, PercentHandler showPercent);
  static void scaniTunes(model::Category& category, ProgressHandler progress, PercentHandler showPercent);
  static void scanLanguages(model::Category& category, ProgressHandler progress, PercentHandler showPercent);

  // The flag image name for a language code or name ("fr", "zh_TW", "German").
  static std::string changeLanguageBriefly(std::string_view name);

  // Walks everything below `url` (package contents and hidden items
  // included, links not followed), calling block for each item with the
  // running walk, which it may tell to skip the item's contents. Nothing
  // happens when the walk cannot start.
  using IterateBlock = std::function<void(const platform::Url& url, platform::fs::Enumerator& walk)>;
  static void languagesIterateDirectory(const platform::Url& url, const IterateBlock& block);

  // The module clean; returns at once, the page hears the rest.
  static void cleanModule(std::shared_ptr<cleaning::CleanProtocol> cleanController);
};

}  // namespace scanners
