#include "helper/request_path.h"

#include <array>

#include "platform/fs/url.h"

namespace helper {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool isSystemFolder(const std::string& name) {
  static constexpr std::array<std::string_view, 10> kFolders = {"bin",  "boot", "dev", "etc", "proc",
                                                                "run",  "sbin", "sys", "usr", "var"};
  if (name.rfind("lib", 0) == 0) return true;
  for (auto folder : kFolders)
    if (name == folder) return true;
  return false;
}

}  // namespace

std::string RequestPath::parentPath() const {
  std::string parent;
  for (size_t i = 0; i + 1 < components.size(); ++i) parent += "/" + components[i];
  return parent.empty() ? "/" : parent;
}

std::optional<RequestPath> handleString(std::string_view url) {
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
  if (result.components.size() == 1 && isSystemFolder(result.components[0])) return std::nullopt;
  for (const auto& component : result.components) result.path += "/" + component;
  return result;
}

}  // namespace helper
