#include "platform/services/browser_profiles.h"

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

}  // namespace

BrowserProfileFolders browserProfileFolders() {
  const std::string home = homeDirectory() + "/";
  BrowserProfileFolders folders;
  switch (currentLayout()) {
    case BrowserLayout::Linux:
      folders.chromeDefault = home + ".config/google-chrome/Default/";
      folders.firefoxRoot = home + ".mozilla/firefox/";
      folders.firefoxProfiles = folders.firefoxRoot;
      break;
    case BrowserLayout::MacOS:
      folders.chromeDefault = home + "Library/Application Support/Google/Chrome/Default/";
      folders.firefoxRoot = home + "Library/Application Support/Firefox/";
      folders.firefoxProfiles = folders.firefoxRoot + "Profiles/";
      folders.safari = home + "Library/Safari/";
      break;
  }
  return folders;
}

void setBrowserLayoutForTesting(std::optional<BrowserLayout> layout) {
  std::lock_guard lock(gMutex);
  gLayoutOverride = layout;
}

}  // namespace platform
