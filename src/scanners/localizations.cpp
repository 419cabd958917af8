// The "Localization" category: language folders of the applications for
// languages the user does not use.
#include <string>

#include "platform/resources/bundle.h"
#include "platform/resources/locales.h"
#include "scanners/application_junk_folder_info.h"
#include "scanners/application_junk_service.h"
#include "uninstall/uninstall_constants.h"

namespace scanners {
namespace fs = platform::fs;
namespace {

// The cut that turns a folder name into a language code is made by this suffix's length of six
// characters.
constexpr std::string_view kSuffix = ".lproj";

// The folder names of every language not in use.
std::unordered_set<std::string> removableFolderNames(const std::vector<Language>& table) {
  // Enabled entries are the ones offered for removal. One language may have several folder names,
  // and they all go into one set, so a name shared by two languages is held once and a lookup
  // costs the same however long the table is.
  std::unordered_set<std::string> names;
  for (const Language& language : table)
    if (language.enabled) names.insert(language.folders.begin(), language.folders.end());
  return names;
}

// The flag of a language code, or the folder picture when the bundle has none.
platform::IconRef flagImage(const std::string& code) {
  platform::IconRef flag = platform::Bundle::imageNamed(ApplicationJunkService::changeLanguageBriefly(code));
  if (flag.empty()) flag.themeName = "folder";
  return flag;
}

// Builds one record for the application at `url`, with a child for each matching language folder
// and the sum of their sizes. getLanguagesInfoList reads the result's size without a null check,
// so a failed lookup gives a fresh record instead of a null pointer.
model::FolderInfoPtr languagesOf(const platform::Url& url, const std::unordered_set<std::string>& candidates,
                                 const platform::locales::DisplayNames& names) {
  std::vector<model::FolderInfoPtr> found;
  int64_t total = 0;
  ApplicationJunkService::languagesIterateDirectory(url, [&](const platform::Url& itemUrl, fs::Enumerator& walk) {
    const fs::Entry* entry = walk.entry();
    // The whole folder name has to match, suffix included. A folder that does not match is left
    // without skipDescendants(), so language folders deeper in the application can still be found.
    if (entry == nullptr || !entry->isDirectory || candidates.count(entry->name) == 0) return;
    // Whatever it holds belongs to this language.
    walk.skipDescendants();
    // A folder with nothing to free gets no child, and because this test comes before the record
    // is made, it leaves no gap in the numbering below.
    const int64_t size = model::FolderInfo::getFolderSize(itemUrl);
    if (size <= 0) return;
    model::FolderInfoPtr node =
        model::FolderInfo::folderInfo(model::FolderUrl{.url = itemUrl.absoluteString()}, false, {});
    if (!node) return;
    // "fr.lproj" has 8 characters and loses 6, leaving "fr". A name of six characters or fewer is
    // kept whole, which stops the unsigned subtraction from wrapping round.
    const std::string code =
        node->name.size() > kSuffix.size() ? node->name.substr(0, node->name.size() - kSuffix.size()) : node->name;
    node->size = size;
    // Taken before the push, so the index equals the child's position in `found`.
    node->findex = static_cast<int64_t>(found.size());
    // This overwrites the folder name, so the code has to be cut out first. The lookup takes the
    // name with its suffix; the bare code is shown when no display name exists.
    node->name = names.of(node->name).value_or(code);
    node->icon = flagImage(code);
    found.push_back(std::move(node));
    total += size;
  });
  model::FolderInfoPtr item = model::FolderInfo::folderInfo(model::FolderUrl{.url = url.absoluteString()}, false, {});
  if (!item) return model::FolderInfo::make();
  item->children = std::move(found);
  item->size = total;
  return item;
}

}  // namespace

std::vector<Language> ApplicationJunkFolderInfo::getLanguagePacks() {
  return languagePacks(ApplicationJunkService::languageSettings());
}

// Serves a single application and reads the settings for that one call. getLanguagesInfoList goes
// to languagesOf directly so that one set of display names serves the whole list.
model::FolderInfoPtr ApplicationJunkFolderInfo::matchLanguage(const platform::Url& url,
                                                              const std::unordered_set<std::string>& candidates) {
  const platform::locales::DisplayNames names(ApplicationJunkService::languageSettings().currentLocale);
  return languagesOf(url, candidates, names);
}

ApplicationJunkFolderInfo::FileList ApplicationJunkFolderInfo::getLanguagesInfoList(const platform::Url& curl,
                                                                                    ProgressHandler progress,
                                                                                    PercentHandler showPercent) {
  FileList result;
  auto& [list, total] = result;
  auto items = fs::contentsOfDirectory(curl.path(), /*skipsHiddenFiles=*/true);
  // An unreadable or empty folder ends here without posting any percentage, and the division for
  // `share` below never sees a zero count.
  if (!items || items->empty()) return result;

  // The table depends only on the locale data and the user's settings, which
  // a scan does not change: one per scan.
  const LanguageSettings settings = ApplicationJunkService::languageSettings();
  const std::unordered_set<std::string> candidates = removableFolderNames(languagePacks(settings));
  const platform::locales::DisplayNames names(settings.currentLocale);

  // With 4 entries each is worth 0.25. Both paths through the loop post it exactly once, so the
  // increments add up to about 1 whatever is skipped.
  const float share = 1.0f / float(items->size());
  for (const fs::Entry& item : *items) {
    if (uninstall::UninstallConstants::isBlackListed(item.name)) {
      postPercent(showPercent, share);
      continue;
    }
    model::FolderInfoPtr node = languagesOf(item.url(), candidates, names);
    // Applications without removable language folders stay out of the list but still report
    // progress and their share.
    if (node->size > 0) {
      total += node->size;
      node->findex = static_cast<int64_t>(list.size());
      // Copied, not moved: the progress text below still reads the node's name.
      list.push_back(node);
    }
    postProgress(progress, "/Applications/" + node->name, 0);
    postPercent(showPercent, share);
  }
  return result;
}

}  // namespace scanners
