#pragma once
// The path of one entry of a request, decoded strictly from what the client
// sent: a file URL string ("file://" and the percent-encoded absolute path,
// "%20" for a space) or a plain absolute path.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace helper {

struct RequestPath {
  std::string path;                     // decoded, no trailing "/"
  std::vector<std::string> components;  // never empty; none is "", "." or ".."

  const std::string& name() const { return components.back(); }
  std::vector<std::string> parentComponents() const {
    return {components.begin(), components.end() - 1};
  }
  std::string parentPath() const;
};

// Home folders, decoded, absolute, without a trailing "/".
using HomeFolders = std::set<std::string>;

// Nothing for a string that holds or decodes to NUL, has a broken escape, is
// not absolute, has a "." or ".." component, or names a folder whose removal
// would take a whole part of the system with it: "/", any entry directly
// below "/", any entry directly below /usr or /var, a home folder in `homes`
// and every folder that holds one, however deep. What lies below a home
// folder, and beside it, is allowed.
std::optional<RequestPath> handleString(std::string_view url, const HomeFolders& homes);
// The same against the home folders of the password database's accounts.
std::optional<RequestPath> handleString(std::string_view url);

// The home folder of every account in the password database, read once per
// process.
const HomeFolders& accountHomeFolders();

// Whether removing `path` (decoded, absolute, no trailing "/") would remove
// one of `homes`: it is one of them or holds one.
bool holdsHomeFolder(const std::string& path, const HomeFolders& homes);

}  // namespace helper
