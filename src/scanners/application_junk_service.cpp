#include "scanners/application_junk_service.h"

#include <mutex>

#include "cleaning/module_clean_service.h"
#include "platform/fs/system_path.h"
#include "platform/resources/locales.h"
#include "platform/resources/preferred_languages.h"
#include "scanners/application_junk_folder_info.h"
#include "scanners/scan_shares.h"
#include "uninstall/uninstall_constants.h"

namespace scanners {
namespace {

std::mutex gSettingsMutex;
std::optional<LanguageSettings> gTestSettings;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

platform::Url ApplicationJunkService::APPLICATIONS_PATH() {
  return platform::Url::fileURLWithPath(platform::systemPath(uninstall::UninstallConstants::path), true);
}

const std::string& ApplicationJunkService::currentLocale() {
  static const std::string locale = platform::locales::currentLocaleIdentifier();
  return locale;
}

LanguageSettings ApplicationJunkService::languageSettings() {
  {
    std::lock_guard lock(gSettingsMutex);
    if (gTestSettings) return *gTestSettings;
  }
  return {.preferredLanguages = platform::preferredLanguages(), .currentLocale = currentLocale()};
}

void ApplicationJunkService::setLanguageSettingsForTesting(std::optional<LanguageSettings> settings) {
  std::lock_guard lock(gSettingsMutex);
  gTestSettings = std::move(settings);
}

void ApplicationJunkService::scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done) {
  auto categories = copyCategories(moduleIndex);
  const size_t count = categories ? categories->size() : 0;
  auto shares = ScanShares::make(std::move(showPercent), count);
  for (size_t i = 0; i < count; ++i) {
    model::Category& category = (*categories)[i];
    if (category.type == "Mail") {
      scanMail(category, progress, shares->category(i));
    } else if (category.type == "iTunes") {
      scaniTunes(category, progress, shares->category(i));
    } else if (category.type == "Localization") {
      scanLanguages(category, progress, shares->category(i));
    }
    shares->close(i);
  }
  if (count == 0) shares->close(0);
  publishCategories(moduleIndex, std::move(categories), std::move(done));
}

void ApplicationJunkService::scanMail(model::Category& category, ProgressHandler progress, PercentHandler showPercent) {
  auto [files, size] =
      ApplicationJunkFolderInfo::getMailInfoList(category.url, std::move(progress), std::move(showPercent));
  category.files = std::move(files);
  category.size = size;
}

void ApplicationJunkService::scaniTunes(model::Category& category, ProgressHandler progress,
                                        PercentHandler showPercent) {
  auto [files, size] =
      ApplicationJunkFolderInfo::getiTunesInfoList(category.url, std::move(progress), std::move(showPercent));
  category.files = std::move(files);
  category.size = size;
}

void ApplicationJunkService::scanLanguages(model::Category& category, ProgressHandler progress,
                                           PercentHandler showPercent) {
  auto [files, size] =
      ApplicationJunkFolderInfo::getLanguagesInfoList(APPLICATIONS_PATH(), std::move(progress), std::move(showPercent));
  category.files = std::move(files);
  category.size = size;
}

std::string ApplicationJunkService::changeLanguageBriefly(std::string_view name) {
  if (contains(name, "ar")) return "ar";
  if (contains(name, "zh")) {
    if (name == "zh_HK") return "hk";
    if (name == "zh_TW") return "tw";
    return "cn";
  }
  if (contains(name, "fr") || contains(name, "French")) return "fr";
  if (contains(name, "de") || contains(name, "German")) return "de";
  if (contains(name, "it") || contains(name, "Italian")) return "it";
  if (contains(name, "ja")) return "ja";
  if (contains(name, "pt")) return "pt";
  if (contains(name, "ru") || contains(name, "Russian")) return "ru";
  if (contains(name, "es")) return "es";
  if (contains(name, "cy")) return "cy";
  if (contains(name, "en") || contains(name, "uk")) return "en";
  if (name == "ko") return "ko";
  return std::string(name);
}

void ApplicationJunkService::languagesIterateDirectory(const platform::Url& url, const IterateBlock& block) {
  platform::fs::Enumerator walk(url.path());
  while (walk.next()) block(walk.url(), walk);
}

void ApplicationJunkService::cleanModule(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(cleanController));
}

}  // namespace scanners
