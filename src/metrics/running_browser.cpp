#include "metrics/running_browser.h"

#include <unistd.h>

#include <array>
#include <utility>

#include "metrics/host_root.h"
#include "platform/host/host_process.h"

namespace metrics {
namespace {

// Executable names on this platform and the application each one is.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kExecutables{{
    {"chrome", "Google Chrome"},
    {"chromium", "Google Chrome"},
    {"firefox", "Firefox"},
    {"firefox-esr", "Firefox"},
    {"firefox-bin", "Firefox"},
}};

}  // namespace

std::string applicationNameOf(std::string_view processName) {
  for (const auto& [executable, application] : kExecutables)
    if (processName == executable) return std::string(application);
  return std::string(processName);
}

std::optional<std::string> browserMessageKey(std::string_view applicationName, const BrowserMessageKeys& keys) {
  const std::array<std::pair<std::string_view, const std::string*>, 3> rows{{
      {"Chrome", &keys.chrome},
      {"Firefox", &keys.firefox},
      {"Safari", &keys.safari},
  }};
  for (const auto& [text, key] : rows)
    if (applicationName.find(text) != std::string_view::npos) return *key;
  return std::nullopt;
}

std::optional<std::string> runningBrowserMessageKey(const BrowserMessageKeys& keys) {
  namespace host = ::platform::host;
  const std::string root = hostRoot();
  auto pids = host::readProcessIds(root);
  if (!pids.ok()) return std::nullopt;
  const uid_t self = ::geteuid();
  for (int64_t pid : pids.value) {
    auto record = host::readProcess(root, pid);
    if (!record.ok() || record.value.uid != self || record.value.kernelThread) continue;
    const std::string name = host::readProcessExecutableName(root, pid, record.value.command);
    if (auto key = browserMessageKey(applicationNameOf(name), keys)) return key;
  }
  return std::nullopt;
}

}  // namespace metrics
