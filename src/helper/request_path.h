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
// not absolute, has a "." or ".." component, or names "/" or one of the
// top-level system folders themselves (/bin, /boot, /dev, /etc, /lib*, /proc,
// /run, /sbin, /sys, /usr, /var); what lies below those is allowed.
std::optional<RequestPath> handleString(std::string_view url);

}  // namespace helper
