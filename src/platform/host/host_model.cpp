#include "platform/host/host_model.h"

#include "platform/host/host_read.h"

namespace platform::host {

std::string modelIdentifier(const std::string& root) {
  const auto text = readHostFile(hostPath(root, "/sys/class/dmi/id/product_name"));
  if (!text.ok()) return "Unknown";
  const auto all = lines(text.value);
  const std::string_view name = all.empty() ? std::string_view() : trimmed(all.front());
  return name.empty() ? "Unknown" : std::string(name);
}

}  // namespace platform::host
