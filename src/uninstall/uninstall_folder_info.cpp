#include "uninstall/uninstall_folder_info.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/fs/fs.h"
#include "platform/fs/system_path.h"
#include "platform/fs/type_identifier.h"
#include "uninstall/application_bundle.h"
#include "uninstall/uninstall_service.h"

namespace uninstall {
namespace fs = platform::fs;

namespace {

enum class NameTest {
  exact,       // the name is the key
  dotted,      // the name holds the key followed by "."
  containing,  // the name holds the key
};

bool passes(NameTest test, std::string_view name, std::string_view key) {
  if (key.empty()) return false;  // an empty key names nothing
  switch (test) {
    case NameTest::exact:
      return name == key;
    case NameTest::dotted:
      return name.find(std::string(key) + ".") != std::string_view::npos;
    case NameTest::containing:
      return name.find(key) != std::string_view::npos;
  }
  return false;
}

// Links are followed: a leftover whose target is gone is no leftover.
bool itemExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Visible direct children; empty when the folder cannot be listed.
std::vector<fs::Entry> visibleChildren(const std::string& folder) {
  return fs::contentsOfDirectory(folder, /*skipsHiddenFiles=*/true).value_or(std::vector<fs::Entry>{});
}

void addHits(const std::vector<fs::Entry>& listing, NameTest test, std::string_view key,
             std::set<std::string>& hits) {
  for (const fs::Entry& entry : listing)
    if (passes(test, entry.name, key) && itemExists(entry.path)) hits.insert(entry.path);
}

std::string lastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string UninstallFolderInfo::localLibraryFolder() { return platform::systemPath("/Library"); }
std::string UninstallFolderInfo::userLibraryFolder() { return platform::homeDirectory() + "/Library"; }
std::string UninstallFolderInfo::applicationSupportFolder() { return userLibraryFolder() + "/Application Support"; }
std::string UninstallFolderInfo::sharedFolder() { return platform::systemPath("/Users/Shared"); }

std::vector<std::string> UninstallFolderInfo::getLibraryPaths() {
  const std::string local = localLibraryFolder();
  const std::string user = userLibraryFolder();
  return {
      local + "/Preferences",
      local + "/LaunchAgents",
      local + "/LaunchDaemons",
      local + "/PrivilegedHelperTools",
      local + "/StartupItems",
      user + "/Preferences",
      user + "/LaunchAgents",
      user + "/Saved Application State",
      user + "/Containers",
      user + "/WebKit",
      applicationSupportFolder(),
      sharedFolder(),
  };
}

std::vector<std::string> UninstallFolderInfo::getAppPaths() {
  std::vector<std::string> names;
  for (const fs::Entry& entry : visibleChildren(platform::systemPath(UninstallService::path))) {
    if (entry.name.empty() || UninstallService::isBlackListed(entry.name)) continue;
    // A plain file or a link that merely carries the name is no application.
    if (!entry.isDirectory || platform::extensionOf(entry.name) != "app") continue;
    names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string> UninstallFolderInfo::getChromeInfoList(size_t rows) {
  const std::string home = platform::homeDirectory();
  std::vector<std::string> found;
  for (size_t row = 0; row < rows && row < chromeLeftovers.size(); ++row) {
    std::string path = home + std::string(chromeLeftovers[row]);
    if (itemExists(path)) found.push_back(std::move(path));
  }
  return found;
}

std::string UninstallFolderInfo::nameKey(std::string_view appName) {
  static constexpr std::string_view kApp = ".app";
  std::string key;
  size_t from = 0;
  for (size_t at = appName.find(kApp); at != std::string_view::npos; at = appName.find(kApp, from)) {
    key.append(appName.substr(from, at - from));
    from = at + kApp.size();
  }
  key.append(appName.substr(from));
  return key;
}

std::set<std::string> UninstallFolderInfo::matchAppInfoList(const std::string& appPath, const std::string& appName) {
  const auto bundle = ApplicationBundle::open(appPath + "/" + appName);
  if (!bundle) return {};

  std::vector<std::string> keys;
  if (bundle->identifier) keys.push_back(*bundle->identifier);
  keys.push_back(nameKey(appName));

  // Trying every prefix in turn comes down to two questions per key: does it
  // hold some prefix (the dotted test everywhere), and does it lack some (the
  // exact test, and the containing test in the shared folder). Each folder is
  // listed once for all keys.
  const auto& prefixes = UninstallService::WHITE_LIST;
  std::set<std::string> hits;
  for (const std::string& folder : getLibraryPaths()) {
    const std::vector<fs::Entry> listing = visibleChildren(folder);
    if (listing.empty()) continue;
    const bool shared = lastComponent(folder) == "Shared";
    for (const std::string& key : keys) {
      auto holds = [&key](std::string_view prefix) { return key.find(prefix) != std::string::npos; };
      if (std::any_of(prefixes.begin(), prefixes.end(), holds)) addHits(listing, NameTest::dotted, key, hits);
      if (!std::all_of(prefixes.begin(), prefixes.end(), holds))
        addHits(listing, shared ? NameTest::containing : NameTest::exact, key, hits);
    }
  }
  return hits;
}

std::set<std::string> UninstallFolderInfo::matchesForFileName(const std::string& fileName, const std::string& path,
                                                              bool equalORContain) {
  std::set<std::string> hits;
  addHits(visibleChildren(path), equalORContain ? NameTest::exact : NameTest::dotted, fileName, hits);
  return hits;
}

std::set<std::string> UninstallFolderInfo::extraMatchesForFileName(const std::string& fileName,
                                                                   const std::string& path) {
  std::set<std::string> hits;
  addHits(visibleChildren(path), NameTest::containing, fileName, hits);
  return hits;
}

}  // namespace uninstall
