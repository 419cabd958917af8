#pragma once
// The path of one entry of a request, decoded strictly from what the client
// sent: a file URL string ("file://" and the percent-encoded absolute path,
// "%20" for a space) or a plain absolute path.
#include <optional>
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

// Nothing for a string that holds or decodes to NUL, has a broken escape, is
// not absolute, has a "." or ".." component, or names a folder whose removal
// would take a whole part of the system with it: "/", any entry directly
// below "/", any entry directly below /usr or /var, and the home folder of
// any account in the password database. What lies below those is allowed.
std::optional<RequestPath> handleString(std::string_view url);

// Whether `path` (decoded, absolute, no trailing "/") is a home folder of an
// account. The password database is read once per process.
bool isAccountHomeFolder(const std::string& path);

}  // namespace helper
