#include "protocol/moved_entry.h"

#include "platform/fs/url.h"
#include "platform/ipc/ipc_value.h"

namespace helper {
namespace {

constexpr std::string_view kFileScheme = "file://";

}  // namespace

std::string movedEntry(const std::string& newPath) {
  if (platform::ipc::isValidUtf8(newPath)) return newPath;
  return platform::Url::fileURLWithPath(newPath).absoluteString();
}

std::optional<std::string> movedPathOf(std::string_view entry) {
  if (entry.starts_with('/')) return std::string(entry);
  if (!entry.starts_with(kFileScheme)) return std::nullopt;
  auto path = platform::percentDecode(entry.substr(kFileScheme.size()));
  if (!path || !path->starts_with('/')) return std::nullopt;
  return path;
}

}  // namespace helper
