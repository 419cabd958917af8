#pragma once
// Which browser, if any, the user is running: the Privacy pages must not
// read or edit a browser's stores while it has them open.
//
// Processes are named as platform::host::readProcessExecutableName does;
// this platform's lower-case executable names map to the browsers' own
// names ("chrome", "chromium" -> "Google Chrome"; "firefox", "firefox-esr",
// "firefox-bin" -> "Firefox"), and a name then matches a browser when it
// holds "Chrome", "Firefox" or "Safari" (case-sensitive; first row wins).
// Only the user's own processes count, in pid order: the lowest matching pid
// decides. Each page passes its own settings keys for the messages, since
// the pages differ on Safari's. No state; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace metrics {

struct BrowserMessageKeys {
  std::string chrome;
  std::string firefox;
  std::string safari;
};

// The application name a process name stands for: the browsers' own names
// for their executables, any other name unchanged.
std::string applicationNameOf(std::string_view processName);

// The message key of the browser an application name shows, nothing for
// other applications.
std::optional<std::string> browserMessageKey(std::string_view applicationName, const BrowserMessageKeys& keys);

// The message key of the browser the user's lowest-numbered browser process
// runs, below hostRoot(); nothing when none runs (or /proc cannot be read).
std::optional<std::string> runningBrowserMessageKey(const BrowserMessageKeys& keys);

}  // namespace metrics
