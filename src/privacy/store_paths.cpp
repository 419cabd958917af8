// The thirteen store locations of PrivacyService, found together by each
// scan (or at their first use before any scan) and kept until the next scan,
// with the profile folders they are in, so a clean works on the stores whose
// entries the scan listed.
#include <mutex>
#include <set>

#include "platform/services/browser_profiles.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/privacy_service.h"
#include "privacy/profile_files.h"

namespace privacy {
namespace {

struct StorePaths {
  std::string chromeHistory, chromeCookie, chromeLogin, chromeAuto, chromeLocalStore;
  std::string firefoxHistory, firefoxCookies, firefoxLogin, firefoxAuto, firefoxLocalStore;
  std::string safariHistory, safariDownload, safariLocalStore;
  PrivacyService::ScannedProfile chrome, firefox;
};

// `folder` ends in "/"; an empty folder means the browser has no place here.
std::string inFolder(const std::string& folder, const char* name) {
  return folder.empty() ? std::string() : folder + name;
}

std::string withoutClosingSlash(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// One line for each folder refused, however many ways led to it.
void logRefusals(const std::vector<platform::RefusedFolder>& refused) {
  std::set<std::string> logged;
  for (const auto& [folder, why] : refused)
    if (logged.insert(folder).second) logRefused(folder, why);
}

StorePaths lookUpStorePaths() {
  const auto folders = platform::browserProfileFolders();
  auto found = PrivacyFolderInfo::findFireFoxProfile();
  const std::string& firefox = found.path;
  std::vector<platform::RefusedFolder> refused = folders.refused;
  refused.insert(refused.end(), found.refused.begin(), found.refused.end());
  logRefusals(refused);
  StorePaths p;
  p.chrome = {.path = withoutClosingSlash(folders.chromeDefault), .identity = folders.chromeIdentity};
  p.firefox = {.path = withoutClosingSlash(firefox), .identity = found.identity};
  // The names inside a profile are the same on every platform.
  p.chromeHistory = inFolder(folders.chromeDefault, "History");
  p.chromeCookie = inFolder(folders.chromeDefault, "Cookies");
  p.chromeLogin = inFolder(folders.chromeDefault, "Login Data");
  p.chromeAuto = inFolder(folders.chromeDefault, "Web Data");
  p.chromeLocalStore = inFolder(folders.chromeDefault, "Local Storage");
  p.firefoxHistory = inFolder(firefox, "places.sqlite");
  p.firefoxCookies = inFolder(firefox, "cookies.sqlite");
  p.firefoxLogin = inFolder(firefox, "logins.json");
  p.firefoxAuto = inFolder(firefox, "formhistory.sqlite");
  p.firefoxLocalStore = inFolder(firefox, "storage/default");
  p.safariHistory = inFolder(folders.safari, "History.db");
  p.safariDownload = inFolder(folders.safari, "Downloads.plist");
  p.safariLocalStore = inFolder(folders.safari, "LocalStorage/StorageTracker.db");
  return p;
}

std::mutex gMutex;
std::optional<StorePaths> gPaths;  // guarded by gMutex

// Copied out under the lock: a test may reset them meanwhile.
template <class T>
T storePath(T StorePaths::*member) {
  std::lock_guard lock(gMutex);
  if (!gPaths) gPaths = lookUpStorePaths();
  return (*gPaths).*member;
}

}  // namespace

PrivacyService::ScannedProfile PrivacyService::chromeProfile() { return storePath(&StorePaths::chrome); }
PrivacyService::ScannedProfile PrivacyService::firefoxProfile() { return storePath(&StorePaths::firefox); }
std::string PrivacyService::chromeHistoryPath() { return storePath(&StorePaths::chromeHistory); }
std::string PrivacyService::chromeCookiePath() { return storePath(&StorePaths::chromeCookie); }
std::string PrivacyService::chromeLoginPath() { return storePath(&StorePaths::chromeLogin); }
std::string PrivacyService::chromeAutoPath() { return storePath(&StorePaths::chromeAuto); }
std::string PrivacyService::chromeLocalStorePath() { return storePath(&StorePaths::chromeLocalStore); }
std::string PrivacyService::firefoxHistoryPath() { return storePath(&StorePaths::firefoxHistory); }
std::string PrivacyService::firefoxCookiesPath() { return storePath(&StorePaths::firefoxCookies); }
std::string PrivacyService::firefoxLoginPath() { return storePath(&StorePaths::firefoxLogin); }
std::string PrivacyService::firefoxAutoPath() { return storePath(&StorePaths::firefoxAuto); }
std::string PrivacyService::firefoxLocalStorePath() { return storePath(&StorePaths::firefoxLocalStore); }
std::string PrivacyService::safariHistoryPath() { return storePath(&StorePaths::safariHistory); }
std::string PrivacyService::safariDownloadPath() { return storePath(&StorePaths::safariDownload); }
std::string PrivacyService::safariLocalStorePath() { return storePath(&StorePaths::safariLocalStore); }

void PrivacyService::findStorePaths() {
  StorePaths found = lookUpStorePaths();  // looks at the disk: outside the lock
  std::lock_guard lock(gMutex);
  gPaths = std::move(found);
}

void PrivacyService::resetStorePathsForTesting() {
  std::lock_guard lock(gMutex);
  gPaths.reset();
}

}  // namespace privacy
