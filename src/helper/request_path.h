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

// The home folders a request is judged against, each as spelled and as where
// it leads when the guard is made (every link on its way resolved, as far as
// it exists), so that a folder that holds a home either way is refused. Made
// once per request: links may change between requests.
class HomeGuard {
 public:
  explicit HomeGuard(const HomeFolders& homes);
  // Whether removing `path` (decoded, absolute, no trailing "/") would remove
  // a home by either of its two ways.
  bool holdsHome(const std::string& path) const;

 private:
  HomeFolders folders_;
};

// Nothing for a string that holds or decodes to NUL, has a broken escape, is
// not absolute, has a "." or ".." component, or names a folder whose removal
// would take a whole part of the system with it: "/", any entry directly
// below "/", any entry directly below /usr or /var, a home folder and every
// folder that holds one, however deep. The path is judged as spelled and as
// where its folders lead (its last component stays as named: the helper
// handles a link as a link); one whose folders' way cannot be told (a loop
// of links) is refused. What lies below a home folder, and beside it, is
// allowed.
std::optional<RequestPath> handleString(std::string_view url, const HomeGuard& homes);
std::optional<RequestPath> handleString(std::string_view url, const HomeFolders& homes);
// The same against the home folders of the password database's accounts.
std::optional<RequestPath> handleString(std::string_view url);

// The home folder of every account in the password database, read once per
// process.
const HomeFolders& accountHomeFolders();

// Whether removing `path` (decoded, absolute, no trailing "/") would remove
// one of `homes`, as spelled: it is one of them or holds one.
bool holdsHomeFolder(const std::string& path, const HomeFolders& homes);

}  // namespace helper
