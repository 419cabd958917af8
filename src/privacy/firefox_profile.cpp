// Which Firefox profile the Privacy module reads: the default one named by
// the ini files of Firefox's folders, asked in turn, else the last
// ".default" folder of a profiles folder; none when that one is refused.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/services/browser_profiles.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/profile_files.h"

namespace privacy {
namespace {

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;

  const std::string* value(std::string_view key) const {
    for (const auto& [k, v] : values)
      if (k == key) return &v;
    return nullptr;
  }
};

// Firefox's ini files are small; anything far larger is not one.
constexpr int64_t kMaxIniBytes = 1 << 20;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<IniSection> readIni(const std::string& path) {
  const auto text = readProfileFile(path, kMaxIniBytes);
  if (!text) return {};
  std::vector<IniSection> sections;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = trim(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || sections.empty()) continue;
    sections.back().values.emplace_back(std::string(trim(line.substr(0, equals))),
                                        std::string(trim(line.substr(equals + 1))));
  }
  return sections;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The search for the default profile: the first named folder that is there
// decides. A folder of the user's is read; one that is there but refused (of
// another user, in another user's folder, unreachable) leaves Firefox without
// a profile rather than passing to one Firefox does not use. A folder named
// but not there is passed over, as Firefox passes over a stale entry.
class Search {
 public:
  // Whether `folder` decided the search.
  bool decides(const std::string& folder) {
    // A path with a NUL in it (a damaged ini line) names no folder.
    if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string::npos) return false;
    // Firefox opens a profile through links as through the folder they name
    // (a linked profile, a profiles folder linked elsewhere or into memory),
    // so the links on the way are followed, once, here; everything below the
    // real folder is reached without following further links.
    platform::UserProfile found = platform::userProfileFolder(folder);
    if (!found.refusal.empty()) {
      result_.refused.push_back({folder, found.refusal});
      decided_ = true;
    } else if (!found.path.empty()) {
      result_.path = std::move(found.path);
      result_.identity = found.identity;
      decided_ = true;
    }
    return decided_;
  }
  bool decided() const { return decided_; }
  PrivacyFolderInfo::FirefoxProfile take() { return std::move(result_); }

 private:
  PrivacyFolderInfo::FirefoxProfile result_;
  bool decided_ = false;
};

std::string resolve(const std::string& root, const std::string& path, bool isRelative) {
  return isRelative ? root + path : path;
}

// A profile named by an install's "Default": relative unless a profile
// section says otherwise or the path is absolute.
std::string resolveInstallDefault(const std::string& root, const std::vector<IniSection>& profiles,
                                  const std::string& path) {
  for (const auto& section : profiles) {
    const std::string* p = section.value("Path");
    if (!startsWith(section.name, "Profile") || !p || *p != path) continue;
    const std::string* relative = section.value("IsRelative");
    return resolve(root, path, relative && *relative == "1");
  }
  return resolve(root, path, path.empty() || path.front() != '/');
}

bool defaultFromInstalls(Search& search, const std::string& root, const std::vector<IniSection>& installSections,
                         const std::vector<IniSection>& profiles, bool namedInstall) {
  for (const auto& section : installSections) {
    if (namedInstall && !startsWith(section.name, "Install")) continue;
    const std::string* path = section.value("Default");
    if (!path || path->empty()) continue;
    if (search.decides(resolveInstallDefault(root, profiles, *path))) return true;
  }
  return false;
}

bool defaultFromProfiles(Search& search, const std::string& root, const std::vector<IniSection>& profiles) {
  for (const auto& section : profiles) {
    const std::string* isDefault = section.value("Default");
    const std::string* path = section.value("Path");
    if (!startsWith(section.name, "Profile") || !isDefault || *isDefault != "1" || !path) continue;
    const std::string* relative = section.value("IsRelative");
    if (search.decides(resolve(root, *path, relative && *relative == "1"))) return true;
  }
  return false;
}

// The last, by name, of the visible folders (or links to folders) whose name
// holds ".default".
bool defaultByName(Search& search, const std::string& profilesFolder) {
  auto children = platform::fs::contentsOfDirectory(profilesFolder, /*skipsHiddenFiles=*/true);
  if (!children) return false;
  std::vector<std::string> names;
  for (const auto& child : *children)
    if ((child.isDirectory || child.isSymbolicLink) && child.name.find(".default") != std::string::npos)
      names.push_back(child.name);
  std::sort(names.begin(), names.end(), std::greater<>());
  for (const auto& name : names)
    if (search.decides(profilesFolder + name)) return true;
  return false;
}

// The default profile one Firefox folder's own ini files name.
bool defaultFromIni(Search& search, const std::string& root) {
  const auto profiles = readIni(root + "profiles.ini");
  // Each installation names its own default; older profiles.ini files mark
  // one profile instead.
  if (defaultFromInstalls(search, root, profiles, profiles, /*namedInstall=*/true)) return true;
  const auto installs = readIni(root + "installs.ini");
  if (defaultFromInstalls(search, root, installs, profiles, /*namedInstall=*/false)) return true;
  return defaultFromProfiles(search, root, profiles);
}

}  // namespace

PrivacyFolderInfo::FirefoxProfile PrivacyFolderInfo::findFireFoxProfile() {
  const auto folders = platform::browserProfileFolders();
  Search search;
  // A default named by a folder's ini files wins over a name found by listing.
  for (const auto& firefox : folders.firefox)
    if (defaultFromIni(search, firefox.root)) return search.take();
  for (const auto& firefox : folders.firefox)
    if (defaultByName(search, firefox.profiles)) return search.take();
  return search.take();
}

std::string PrivacyFolderInfo::getFireFoxPath() { return findFireFoxProfile().path; }

}  // namespace privacy
