#include "platform/services/browser_profiles.h"

#include <cstdlib>
#include <mutex>

#include "platform/fs/fs.h"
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

bool isFolder(const std::string& path) {
  bool directory = false;
  return fs::fileExists(path, directory) && directory;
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
      const std::string chrome = config + "google-chrome/";
      const std::string chromium = config + "chromium/";
      folders.chromeBrowser = !isFolder(chrome + "Default") && isFolder(chromium + "Default") ? chromium : chrome;
      folders.chromeDefault = folders.chromeBrowser + "Default/";
      for (const std::string& root : {home + ".mozilla/firefox/", config + "mozilla/firefox/"})
        folders.firefox.push_back({.root = root, .profiles = root});
      break;
    }
    case BrowserLayout::MacOS: {
      const std::string support = home + "Library/Application Support/";
      folders.chromeBrowser = support + "Google/Chrome/";
      folders.chromeDefault = folders.chromeBrowser + "Default/";
      const std::string firefox = support + "Firefox/";
      folders.firefox.push_back({.root = firefox, .profiles = firefox + "Profiles/"});
      folders.safari = home + "Library/Safari/";
      break;
    }
  }
  return folders;
}

void setBrowserLayoutForTesting(std::optional<BrowserLayout> layout) {
  std::lock_guard lock(gMutex);
  gLayoutOverride = layout;
}

}  // namespace platform
