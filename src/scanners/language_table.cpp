#include "scanners/language_table.h"

#include <algorithm>
#include <array>

#include "platform/resources/bundle.h"
#include "platform/resources/locales.h"
#include "scanners/application_junk_service.h"

namespace scanners {
namespace locales = platform::locales;
namespace {

// Names that stand for the same written language in older applications.
constexpr std::array<std::array<std::string_view, 3>, 3> kLegacyAliases{{
    {"zh_Hans", "zh_CN", ""},
    {"zh_Hant", "zh_TW", "zh_HK"},
    {"nb", "no", ""},
}};

// "zh-Hant-TW" -> zh, zh_Hant, zh_Hant_TW; separators "-" or "_".
void addPrefixes(std::string_view tag, std::unordered_set<std::string>& into) {
  std::string joined;
  size_t start = 0;
  while (start <= tag.size()) {
    size_t end = tag.find_first_of("-_", start);
    if (end == std::string_view::npos) end = tag.size();
    std::string_view part = tag.substr(start, end - start);
    if (!part.empty()) {
      if (!joined.empty()) joined += '_';
      joined += part;
      into.insert(joined);
    }
    start = end + 1;
  }
}

// The folder names of one identifier; `english` names a bare language.
std::vector<std::string> foldersOf(std::string_view identifier, const locales::DisplayNames& english) {
  const std::string id(identifier);
  std::vector<std::string> folders{id + ".lproj"};
  const locales::Components c = locales::components(identifier);
  const std::string& l = c.language;
  auto both = [&folders](const std::string& dashed, const std::string& underscored) {
    folders.push_back(dashed + ".lproj");
    folders.push_back(underscored + ".lproj");
  };
  if (!l.empty() && !c.region.empty() && !c.variant.empty()) {
    both(l + "-" + c.region + "_" + c.variant, l + "_" + c.region + "_" + c.variant);
  } else if (!l.empty() && !c.region.empty() && !c.script.empty()) {
    both(l + "-" + c.script + "-" + c.region, l + "_" + c.script + "_" + c.region);
  } else if (!l.empty() && !c.region.empty()) {
    both(l + "-" + c.region, l + "_" + c.region);
  } else if (!l.empty() && !c.script.empty()) {
    both(l + "-" + c.script, l + "_" + c.script);
  } else if (auto name = english.of(identifier)) {
    folders.push_back(*name + ".lproj");
  }
  return folders;
}

}  // namespace

std::unordered_set<std::string> inUseIdentifiers(const LanguageSettings& settings) {
  std::unordered_set<std::string> inUse{"en"};
  for (const std::string& tag : settings.preferredLanguages) addPrefixes(tag, inUse);
  addPrefixes(settings.currentLocale, inUse);
  inUse.insert(locales::components(settings.currentLocale).language);
  for (const auto& group : kLegacyAliases) {
    const bool used = std::any_of(group.begin(), group.end(), [&inUse](std::string_view name) {
      return !name.empty() && inUse.count(std::string(name)) > 0;
    });
    if (!used) continue;
    for (std::string_view name : group)
      if (!name.empty()) inUse.insert(std::string(name));
  }
  inUse.erase("");
  return inUse;
}

std::vector<std::string> languageFolders(std::string_view identifier) {
  return foldersOf(identifier, locales::DisplayNames(locales::kEnglishPOSIX));
}

std::vector<Language> languagePacks(const LanguageSettings& settings) {
  const std::unordered_set<std::string> inUse = inUseIdentifiers(settings);

  std::vector<std::string> identifiers = locales::availableLocaleIdentifiers();
  identifiers.insert(identifiers.end(), ApplicationJunkService::WHILE_LIST.begin(),
                     ApplicationJunkService::WHILE_LIST.end());
  std::sort(identifiers.begin(), identifiers.end());
  identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());

  const locales::DisplayNames names(settings.currentLocale);
  const locales::DisplayNames english(locales::kEnglishPOSIX);
  const platform::Bundle bundle = platform::Bundle::main();
  std::vector<Language> table;
  table.reserve(identifiers.size());
  for (const std::string& id : identifiers) {
    std::string displayName;
    if (auto name = names.of(id)) {
      displayName = std::move(*name);
    } else {
      displayName = bundle.localizedString("locale_" + id, "Localizable");
    }
    table.push_back(
        {.folders = foldersOf(id, english), .displayName = std::move(displayName), .enabled = inUse.count(id) == 0});
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const Language& a, const Language& b) { return a.displayName < b.displayName; });
  return table;
}

}  // namespace scanners
