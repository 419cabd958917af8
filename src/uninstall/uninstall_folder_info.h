#pragma once
// UninstallFolderInfo is the file-system side of the Uninstall module: which
// applications are offered for removal, and which items in the Library
// folders belong to one of them (its leftovers). Static operations only,
// never instantiated; they read the disk, keep nothing and change nothing,
// and run on the caller's thread (the scan's background queue).
//
// A leftover is always a direct child of one of the Library folders: a
// matching folder is one path, never entered. Paths are absolute and name
// items that existed (links followed) when they were found.
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/folder_info.h"

namespace uninstall {

struct UninstallFolderInfo : model::FolderInfo {
  UninstallFolderInfo() = delete;

  // Where Google Chrome keeps its leftovers, below the home folder, in the
  // order they are offered.
  static constexpr std::array<std::string_view, 10> chromeLeftovers{
      "/Library/Preferences/com.google.Chrome.plist",
      "/Library/Preferences/com.google.Keystone.Agent.plist",
      "/Library/Saved Application State/com.google.Chrome.savedState",
      "/Library/Application Support/Google/Chrome",
      "/Library/Caches/com.google.Keystone",
      "/Library/Caches/com.google.Keystone.Agent",
      "/Library/LaunchAgents/com.google.keystone.agent.plist",
      "/Library/Google/Google Chrome Brand.plist",
      "/Library/Google/GoogleSoftwareUpdate",
      "/Library/WebKit/com.google.Chrome",
  };

  // The base folders of the Library folders.
  static std::string localLibraryFolder();     // "/Library" of the system
  static std::string userLibraryFolder();      // "~/Library"
  static std::string applicationSupportFolder();  // "~/Library/Application Support"
  static std::string sharedFolder();           // "/Users/Shared"

  // The twelve folders searched for leftovers, in search order.
  static std::vector<std::string> getLibraryPaths();

  // The names of the application bundles at the top of the applications
  // folder, in listing order: visible folders whose extension is "app",
  // less the protected names. Empty when the folder cannot be listed.
  static std::vector<std::string> getAppPaths();

  // Those of the first `rows` rows of chromeLeftovers that exist, below the
  // home folder, in table order.
  static std::vector<std::string> getChromeInfoList(size_t rows = chromeLeftovers.size());

  // The leftovers of the application `appName` in the folder `appPath`,
  // found by its bundle identifier and its name without ".app": a key that
  // holds a bundle-identifier prefix finds items named "<key>." and more; a
  // key that lacks one finds items named exactly like it, and in the shared
  // folder any item whose name contains it. Empty when the application does
  // not open as a bundle.
  static std::set<std::string> matchAppInfoList(const std::string& appPath, const std::string& appName);

  // The visible direct children of `path` whose name equals `fileName`
  // (equalORContain true) or contains `fileName` + "." (false).
  static std::set<std::string> matchesForFileName(const std::string& fileName, const std::string& path,
                                                  bool equalORContain);
  // The visible direct children of `path` whose name contains `fileName`.
  static std::set<std::string> extraMatchesForFileName(const std::string& fileName, const std::string& path);

  // `appName` with every ".app" taken out, wherever it stands.
  static std::string nameKey(std::string_view appName);
};

}  // namespace uninstall
