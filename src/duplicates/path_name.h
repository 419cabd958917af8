#pragma once
#include <string_view>

namespace duplicates {

// The last component of a plain path without a trailing "/".
inline std::string_view nameOfPath(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace duplicates
