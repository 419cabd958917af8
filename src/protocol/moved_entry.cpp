#include "protocol/moved_entry.h"

#include "platform/fs/url.h"
#include "platform/ipc/ipc_value.h"

namespace helper {

std::string movedEntry(const std::string& newPath) {
  if (platform::ipc::isValidUtf8(newPath)) return newPath;
  return platform::Url::fileURLWithPath(newPath).absoluteString();
}

std::optional<std::string> movedPathOf(std::string_view entry) {
  if (entry.starts_with('/')) return std::string(entry);
  std::string path = platform::Url(std::string(entry)).path();  // empty for anything but a file URL
  if (!path.starts_with('/')) return std::nullopt;
  return path;
}

}  // namespace helper
