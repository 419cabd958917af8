#include "pages/modules/shredder/home_test.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "model/language_bundle.h"
#include "settings/switch_language_service.h"

namespace pages {
namespace {

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<std::string> resolved(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return canonical.string();
}

// The picked item with its folder resolved, when it lies strictly below the
// resolved home folder (the item itself not yet looked at).
std::optional<std::string> locatedBelowHome(const std::string& path, const std::string& home) {
  const std::string picked = withoutTrailingSlashes(path);
  if (picked.size() < 2 || picked.front() != '/') return std::nullopt;
  const auto slash = picked.rfind('/');
  const std::string name = picked.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const auto parent = resolved(slash == 0 ? "/" : picked.substr(0, slash));
  const auto homeFolder = resolved(home);
  if (!parent || !homeFolder) return std::nullopt;

  std::string candidate = *parent == "/" ? "/" + name : *parent + "/" + name;
  const std::string prefix = *homeFolder == "/" ? "/" : *homeFolder + "/";
  if (candidate.size() <= prefix.size() || candidate.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return candidate;
}

}  // namespace

std::optional<std::string> pathInsideHome(const std::string& path, const std::string& home) {
  std::optional<std::string> candidate = locatedBelowHome(path, home);
  struct stat info {};
  if (!candidate || lstat(candidate->c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return std::nullopt;
  return candidate;
}

bool isLinkInsideHome(const std::string& path, const std::string& home) {
  const std::optional<std::string> candidate = locatedBelowHome(path, home);
  struct stat info {};
  return candidate && lstat(candidate->c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string outsideHomeText(const std::string& home) {
  const std::string quoted = "'" + home + "'";
  if (settings::SwitchLanguageService::getCurrentLanguage() == "de")
    return "Dateien/Verzeichnisse können nur in " + quoted + " ausgewählt werden";
  return model::LanguageBundle::localized("You can only select files or directories in ") + quoted;
}

std::string linkText(const std::string& path) {
  return "'" + path + "'" + model::LanguageBundle::localized(" is a link; pick the file it points to");
}

}  // namespace pages
