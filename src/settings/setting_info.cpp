/*
 * Answers lookups in the running edition's settings table. Each lookup goes through
 * currentTable(), which works out the resource path and lets the cache call load() when that path
 * is new. Callers get copies, so nothing they change reaches the cached table.
 */
#include "settings/setting_info.h"

#include <iostream>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"
#include "settings/resource_table_cache.h"

namespace settings {
namespace {

// A missing or malformed resource gives an empty table. The cache keeps that too, so the complaint
// is printed once per load and later lookups report missing keys instead.
SettingInfo::Table load(const std::string& path) {
  SettingInfo::Table table;
  auto root = path.empty() ? std::nullopt : platform::plist::readFile(path);
  const platform::plist::Dictionary* entries = root ? root->dictionary() : nullptr;
  if (entries == nullptr) {
    std::cerr << "Settings table " << SettingInfo::resourceName() << ".plist is missing or not a dictionary"
              << std::endl;
    return table;
  }
  for (const auto& [key, value] : *entries) {
    // Values of other types are left out, so valueOf() treats their keys as missing.
    if (const std::string* text = value.string()) table.emplace(key, *text);
  }
  return table;
}

std::shared_ptr<const SettingInfo::Table> currentTable() {
  static ResourceTableCache<SettingInfo::Table> cache;
  return cache.get(platform::Bundle::main().pathForResource(SettingInfo::resourceName(), "plist"), load);
}

}  // namespace

std::string SettingInfo::resourceName() {
  const std::string fileName = model::AppModuleService::fileName();
  // A file name containing "Sweepora" with a distribution of "xabc" gives "BrisvaneSetting";
  // without "abc" it falls through to the file name plus "Setting".
  if (fileName.find("Sweepora") != std::string::npos) {
    auto distribution = platform::Bundle::main().infoString("DistributionName");
    if (distribution && distribution->find("abc") != std::string::npos) return "BrisvaneSetting";
  }
  return fileName + "Setting";
}

SettingInfo::Table SettingInfo::AllSettings() { return *currentTable(); }

std::string SettingInfo::valueOf(std::string_view key) {
  auto table = currentTable();
  auto it = table->find(key);
  if (it == table->end()) {
    std::cerr << "Settings key missing: " << key << std::endl;
    return {};
  }
  return it->second;
}

std::string SettingInfo::localizedValueOf(std::string_view key) {
  return model::LanguageBundle::localized(valueOf(key));
}

}  // namespace settings
