#pragma once
// An application bundle as the uninstaller reads it: a folder (never a link
// to one) whose "Contents/Info.plist", XML or binary, may name its identifier
// and display name. A value read once at open(); nothing is kept open. A
// folder without an Info.plist still opens, with neither value.
#include <optional>
#include <string>
#include <string_view>

namespace uninstall {

struct ApplicationBundle {
  std::string path;
  std::optional<std::string> identifier;   // "CFBundleIdentifier"
  std::optional<std::string> displayName;  // "CFBundleDisplayName", else "CFBundleName"

  // Nothing when no folder is at `path`. Any thread.
  static std::optional<ApplicationBundle> open(const std::string& path);
};

// Google Chrome is told by its identifier, never by its file name.
inline constexpr std::string_view kGoogleChromeIdentifier = "com.google.Chrome";

inline bool isGoogleChrome(const std::optional<ApplicationBundle>& bundle) {
  return bundle && bundle->identifier == kGoogleChromeIdentifier;
}

}  // namespace uninstall
