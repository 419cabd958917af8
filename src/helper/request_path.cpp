#include "helper/request_path.h"

#include <pwd.h>

#include <filesystem>
#include <set>
#include <span>
#include <system_error>

#include "platform/fs/url.h"

namespace helper {
namespace {

constexpr std::string_view kFileScheme = "file://";

// The non-empty components of an absolute path.
std::vector<std::string> componentsOf(std::string_view path) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The absolute path of `components`; "/" for none.
std::string pathOf(std::span<const std::string> components) {
  std::string path;
  for (const auto& component : components) path += "/" + component;
  return path.empty() ? "/" : path;
}

// "//a///b/" as "/a/b".
std::string normalised(std::string_view path) { return pathOf(componentsOf(path)); }

HomeFolders readAccountHomeFolders() {
  HomeFolders homes;
  ::setpwent();
  while (const passwd* entry = ::getpwent())
    if (entry->pw_dir && entry->pw_dir[0] == '/') homes.insert(normalised(entry->pw_dir));
  ::endpwent();
  return homes;
}

// Where `path` leads now: every link on its way resolved as far as the path
// exists, the rest as spelled. Nothing when that cannot be told (a loop of
// links, a name too long).
std::optional<std::string> whereItLeads(const std::string& path) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  if (error || real.empty()) return std::nullopt;
  return normalised(real.native());
}

// Removing one of these would take a whole part of the system, or a whole
// account, with it.
bool isRefused(const std::vector<std::string>& c, const std::string& path, const HomeGuard& homes) {
  if (c.size() <= 1) return true;
  if (c.size() == 2 && (c[0] == "usr" || c[0] == "var")) return true;
  return homes.holdsHome(path);
}

// The path judged by where its folders lead; its last component is what the
// helper handles, a link as a link.
bool leadsSomewhereRefused(const RequestPath& path, const HomeGuard& homes) {
  auto folder = whereItLeads(path.parentPath());
  if (!folder) return true;
  const std::string real = normalised(*folder + "/" + path.name());
  return isRefused(componentsOf(real), real, homes);
}

}  // namespace

HomeGuard::HomeGuard(const HomeFolders& homes) : folders_(homes) {
  for (const auto& home : homes)
    if (auto real = whereItLeads(home)) folders_.insert(std::move(*real));
}

bool HomeGuard::holdsHome(const std::string& path) const { return holdsHomeFolder(path, folders_); }

std::string RequestPath::parentPath() const {
  return pathOf(std::span(components).first(components.size() - 1));
}

std::optional<RequestPath> handleString(std::string_view url) { return handleString(url, accountHomeFolders()); }

std::optional<RequestPath> handleString(std::string_view url, const HomeFolders& homes) {
  return handleString(url, HomeGuard(homes));
}

std::optional<RequestPath> handleString(std::string_view url, const HomeGuard& homes) {
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  if (url.substr(0, kFileScheme.size()) == kFileScheme) url.remove_prefix(kFileScheme.size());
  // Rejects broken escapes and escapes that decode to NUL.
  auto decoded = platform::percentDecode(url);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;

  RequestPath result;
  result.components = componentsOf(*decoded);
  for (const auto& component : result.components)
    if (component == "." || component == "..") return std::nullopt;
  if (result.components.empty()) return std::nullopt;
  result.path = pathOf(result.components);
  if (isRefused(result.components, result.path, homes) || leadsSomewhereRefused(result, homes)) return std::nullopt;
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
