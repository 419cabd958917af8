#include "helper/request_path.h"

#include <pwd.h>

#include <set>

#include "platform/fs/url.h"

namespace helper {
namespace {

constexpr std::string_view kFileScheme = "file://";

// "//a///b/" as "/a/b".
std::string normalised(std::string_view path) {
  std::string result;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) result += "/" + std::string(path.substr(start, end - start));
    start = end + 1;
  }
  return result.empty() ? "/" : result;
}

HomeFolders readAccountHomeFolders() {
  HomeFolders homes;
  ::setpwent();
  while (const passwd* entry = ::getpwent())
    if (entry->pw_dir && entry->pw_dir[0] == '/') homes.insert(normalised(entry->pw_dir));
  ::endpwent();
  return homes;
}

// Removing one of these would take a whole part of the system, or a whole
// account, with it.
bool isRefused(const RequestPath& path, const HomeFolders& homes) {
  const auto& c = path.components;
  if (c.size() == 1) return true;
  if (c.size() == 2 && (c[0] == "usr" || c[0] == "var")) return true;
  return holdsHomeFolder(path.path, homes);
}

}  // namespace

std::string RequestPath::parentPath() const {
  std::string parent;
  for (size_t i = 0; i + 1 < components.size(); ++i) parent += "/" + components[i];
  return parent.empty() ? "/" : parent;
}

std::optional<RequestPath> handleString(std::string_view url) { return handleString(url, accountHomeFolders()); }

std::optional<RequestPath> handleString(std::string_view url, const HomeFolders& homes) {
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  if (url.substr(0, kFileScheme.size()) == kFileScheme) url.remove_prefix(kFileScheme.size());
  // Rejects broken escapes and escapes that decode to NUL.
  auto decoded = platform::percentDecode(url);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;

  RequestPath result;
  size_t start = 1;
  while (start <= decoded->size()) {
    size_t end = decoded->find('/', start);
    if (end == std::string::npos) end = decoded->size();
    std::string component = decoded->substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;  // "//" and a trailing "/"
    if (component == "." || component == "..") return std::nullopt;
    result.components.push_back(std::move(component));
  }
  if (result.components.empty()) return std::nullopt;
  for (const auto& component : result.components) result.path += "/" + component;
  if (isRefused(result, homes)) return std::nullopt;
  return result;
}

const HomeFolders& accountHomeFolders() {
  static const HomeFolders homes = readAccountHomeFolders();
  return homes;
}

bool holdsHomeFolder(const std::string& path, const HomeFolders& homes) {
  if (homes.contains(path)) return true;
  // Homes below `path` sort right after "path/": the first of them, if any,
  // is the one found at the lower bound.
  const std::string prefix = path + "/";
  auto below = homes.lower_bound(prefix);
  return below != homes.end() && below->compare(0, prefix.size(), prefix) == 0;
}

}  // namespace helper
