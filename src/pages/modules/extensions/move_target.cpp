#include "pages/modules/extensions/move_target.h"

#include <string_view>

namespace pages {
namespace {

constexpr std::string_view kSuffix = " Display";

struct Parts {
  std::string grandparent;  // "" for "/"
  std::string folder;
  std::string name;
};

std::optional<Parts> partsOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path.front() != '/') return std::nullopt;
  const auto nameSlash = path.rfind('/');
  if (nameSlash == 0) return std::nullopt;
  const auto folderSlash = path.rfind('/', nameSlash - 1);
  Parts parts{path.substr(0, folderSlash), path.substr(folderSlash + 1, nameSlash - folderSlash - 1),
              path.substr(nameSlash + 1)};
  if (parts.folder.empty() || parts.name.empty()) return std::nullopt;
  return parts;
}

bool isDisplayName(const std::string& folder) { return folder.size() > kSuffix.size() && folder.ends_with(kSuffix); }

}  // namespace

bool liesInDisplayFolder(const std::string& path) {
  const auto parts = partsOf(path);
  return parts && isDisplayName(parts->folder);
}

std::optional<std::string> moveTarget(const std::string& path) {
  const auto parts = partsOf(path);
  if (!parts) return std::nullopt;
  const std::string folder = isDisplayName(parts->folder)
                                 ? parts->folder.substr(0, parts->folder.size() - kSuffix.size())
                                 : parts->folder + std::string(kSuffix);
  return parts->grandparent + "/" + folder + "/" + parts->name;
}

}  // namespace pages
