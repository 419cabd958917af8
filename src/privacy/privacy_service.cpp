#include "privacy/privacy_service.h"

#include <vector>

#include "platform/fs/fs.h"
#include "platform/services/browser_profiles.h"

namespace privacy {
namespace {

constexpr std::array<std::string_view, 8> kRawValues{
    "Visit History", "Downloads History", "Downloaded Files",  "Search History",
    "Cookies",       "Login History",     "Auto Fill History", "HTML5 Local Storage"};

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string_view PrivacyService::rawValue(BowserList kind) { return kRawValues[static_cast<size_t>(kind)]; }

std::optional<PrivacyService::BowserList> PrivacyService::bowserList(std::string_view raw) {
  for (BowserList kind : allKinds)
    if (rawValue(kind) == raw) return kind;
  return std::nullopt;
}

bool PrivacyService::isBrowserExist(std::string_view name) {
  const auto folders = platform::browserProfileFolders();
  std::vector<std::string> candidates;
  if (name == "chrome") {
    candidates.push_back(folders.chromeBrowser);
  } else if (name == "firefox") {
    for (const auto& firefox : folders.firefox) candidates.push_back(firefox.root);
  } else if (name == "safari") {
    candidates.push_back(folders.safari);
  }
  for (const auto& folder : candidates)
    if (!folder.empty() && platform::fs::fileExists(withoutTrailingSlash(folder))) return true;
  return false;
}

}  // namespace privacy
