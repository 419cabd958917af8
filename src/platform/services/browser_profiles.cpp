#include "platform/services/browser_profiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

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
  std::string browser{};  // its browser folder, ending in "/"
  std::string place{};    // where its "Default" would be
  UserProfile found{};    // what is there, when it is a folder of the user's
  std::optional<timespec> historyChanged{};
  bool there = false;  // something is at `place`, or cannot be looked at
};

ChromeProfile chromeProfile(const std::string& browser) {
  ChromeProfile profile{.browser = browser, .place = browser + "Default"};
  struct stat st {};
  if (::lstat(profile.place.c_str(), &st) != 0) {
    // A folder on the way the user cannot enter, a loop of links or too
    // long a chain of them: something is there that is not read.
    if (errno == ENOENT || errno == ENOTDIR) return profile;
    profile.there = true;
    profile.found.refusal = std::strerror(errno);
    return profile;
  }
  profile.there = true;
  profile.found = userProfileFolder(profile.place);
  const std::string& resolved = profile.found.path;
  if (!resolved.empty() && ::lstat((resolved + "History").c_str(), &st) == 0 && S_ISREG(st.st_mode))
    profile.historyChanged = st.st_mtim;
  return profile;
}

// Its "Default" folder as the row reads it: where it would be when nothing is
// there; no place to read when what is there is not a folder of the user's.
std::string defaultFolder(const ChromeProfile& profile) {
  return profile.there ? profile.found.path : profile.place + "/";
}

void noteRefusal(const ChromeProfile& profile, std::vector<RefusedFolder>& refused) {
  if (!profile.found.refusal.empty()) refused.push_back({profile.place, profile.found.refusal});
}

// The first folder above the real path `real` that belongs to neither the
// user nor the system, or nothing: such a folder's owner may swap what is in it.
std::optional<std::string> foreignFolderAbove(const std::string& real, uid_t user) {
  std::string folder = real;
  while (folder.size() > 1) {
    const size_t slash = folder.rfind('/');
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return folder;
    if (st.st_uid != user && st.st_uid != 0) return folder;
  }
  return std::nullopt;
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
  if (!chrome.found.path.empty() || chromium.found.path.empty()) return chrome;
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
      folders.chromeIdentity = used.found.identity;
      noteRefusal(chrome, folders.refused);
      noteRefusal(chromium, folders.refused);
      for (const std::string& root : {home + ".mozilla/firefox/", config + "mozilla/firefox/"})
        folders.firefox.push_back({.root = root, .profiles = root});
      break;
    }
    case BrowserLayout::MacOS: {
      const std::string support = home + "Library/Application Support/";
      const ChromeProfile chrome = chromeProfile(support + "Google/Chrome/");
      folders.chromeBrowser = chrome.browser;
      folders.chromeDefault = defaultFolder(chrome);
      folders.chromeIdentity = chrome.found.identity;
      noteRefusal(chrome, folders.refused);
      const std::string firefox = support + "Firefox/";
      folders.firefox.push_back({.root = firefox, .profiles = firefox + "Profiles/"});
      folders.safari = home + "Library/Safari/";
      break;
    }
  }
  return folders;
}

UserProfile userProfileFolder(const std::string& folder) {
  UserProfile out;
  if (folder.empty() || folder.find('\0') != std::string::npos) return out;
  char real[PATH_MAX];
  if (::realpath(folder.c_str(), real) == nullptr) {
    if (errno != ENOENT && errno != ENOTDIR) out.refusal = std::strerror(errno);
    return out;
  }
  struct stat st {};
  if (::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    out.refusal = "not a folder";
    return out;
  }
  // A link may lead anywhere: only a folder of the user's is read as theirs,
  // and only where no other user can swap it for another.
  const uid_t user = ::geteuid();
  if (st.st_uid != user) {
    out.refusal = std::string(real) + " belongs to another user";
    return out;
  }
  if (auto foreign = foreignFolderAbove(real, user)) {
    out.refusal = "it lies in " + *foreign + ", a folder of another user";
    return out;
  }
  out.path = real;
  if (out.path.back() != '/') out.path.push_back('/');
  out.identity = FolderIdentity{.device = st.st_dev, .inode = st.st_ino, .owner = st.st_uid};
  return out;
}

void setBrowserLayoutForTesting(std::optional<BrowserLayout> layout) {
  std::lock_guard lock(gMutex);
  gLayoutOverride = layout;
}

}  // namespace platform
