#include "platform/services/browser_profiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/log_util.h"
#include "platform/fs/system_path.h"

namespace platform {
namespace {

#ifdef __APPLE__
constexpr BrowserLayout kNativeLayout = BrowserLayout::MacOS;
#else
constexpr BrowserLayout kNativeLayout = BrowserLayout::Linux;
#endif

std::mutex gMutex;
std::optional<BrowserLayout> gLayoutOverride;

BrowserLayout currentLayout() {
  std::lock_guard lock(gMutex);
  return gLayoutOverride.value_or(kNativeLayout);
}

// "$XDG_CONFIG_HOME/", or "<home>/.config/" when it is unset, empty or
// relative (a relative one is invalid and ignored).
std::string configFolder(const std::string& home) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (!xdg || xdg[0] != '/') return home + ".config/";
  std::string folder = xdg;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/";
}

// One of the browsers that may fill the Chrome row.
struct ChromeProfile {
  std::string browser{};   // its browser folder, ending in "/"
  std::string place{};     // where its "Default" would be
  std::string resolved{};  // its real path when it is a folder of the user's
  std::optional<timespec> historyChanged{};
  bool there = false;  // something is at `place`
};

ChromeProfile chromeProfile(const std::string& browser) {
  ChromeProfile profile{.browser = browser, .place = browser + "Default"};
  struct stat st {};
  profile.there = ::lstat(profile.place.c_str(), &st) == 0;
  if (!profile.there) return profile;
  profile.resolved = userProfileFolder(profile.place);
  if (!profile.resolved.empty() && ::lstat((profile.resolved + "History").c_str(), &st) == 0 && S_ISREG(st.st_mode))
    profile.historyChanged = st.st_mtim;
  return profile;
}

// Its "Default" folder as the row reads it: where it would be when nothing is
// there; no place to read when what is there is not a folder of the user's.
std::string defaultFolder(const ChromeProfile& profile) {
  return profile.there ? profile.resolved : profile.place + "/";
}

bool changedLater(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The browser in use: the one whose history changed last. A profile left by
// a browser the user no longer runs keeps an old history, or none.
const ChromeProfile& chromeInUse(const ChromeProfile& chrome, const ChromeProfile& chromium) {
  if (chrome.historyChanged && chromium.historyChanged)
    return changedLater(*chromium.historyChanged, *chrome.historyChanged) ? chromium : chrome;
  if (chrome.historyChanged || chromium.historyChanged) return chrome.historyChanged ? chrome : chromium;
  if (!chrome.resolved.empty() || chromium.resolved.empty()) return chrome;
  return chromium;
}

}  // namespace

BrowserProfileFolders browserProfileFolders() {
  const std::string home = homeDirectory() + "/";
  BrowserProfileFolders folders;
  switch (currentLayout()) {
    case BrowserLayout::Linux: {
      const std::string config = configFolder(home);
      // The row shows one browser's profile: its stores are found by one
      // path each, and its cleaner works on those.
      const ChromeProfile chrome = chromeProfile(config + "google-chrome/");
      const ChromeProfile chromium = chromeProfile(config + "chromium/");
      const ChromeProfile& used = chromeInUse(chrome, chromium);
      folders.chromeBrowser = used.browser;
      folders.chromeDefault = defaultFolder(used);
      for (const std::string& root : {home + ".mozilla/firefox/", config + "mozilla/firefox/"})
        folders.firefox.push_back({.root = root, .profiles = root});
      break;
    }
    case BrowserLayout::MacOS: {
      const std::string support = home + "Library/Application Support/";
      const ChromeProfile chrome = chromeProfile(support + "Google/Chrome/");
      folders.chromeBrowser = chrome.browser;
      folders.chromeDefault = defaultFolder(chrome);
      const std::string firefox = support + "Firefox/";
      folders.firefox.push_back({.root = firefox, .profiles = firefox + "Profiles/"});
      folders.safari = home + "Library/Safari/";
      break;
    }
  }
  return folders;
}

std::string userProfileFolder(const std::string& folder) {
  if (folder.empty() || folder.find('\0') != std::string::npos) return {};
  char real[PATH_MAX];
  if (::realpath(folder.c_str(), real) == nullptr) {
    if (errno != ENOENT && errno != ENOTDIR)
      LogUtil::log("left alone: " + folder + " (" + std::strerror(errno) + ")", __FILE__, __func__, __LINE__);
    return {};
  }
  struct stat st {};
  if (::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    LogUtil::log("left alone: " + folder + " (not a folder)", __FILE__, __func__, __LINE__);
    return {};
  }
  // A link may lead anywhere: only a folder of the user's is read as theirs.
  if (st.st_uid != ::geteuid()) {
    LogUtil::log("left alone: " + folder + " (" + real + " belongs to another user)", __FILE__, __func__, __LINE__);
    return {};
  }
  std::string path = real;
  if (path.back() != '/') path.push_back('/');
  return path;
}

void setBrowserLayoutForTesting(std::optional<BrowserLayout> layout) {
  std::lock_guard lock(gMutex);
  gLayoutOverride = layout;
}

}  // namespace platform
