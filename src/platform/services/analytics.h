#pragma once
// The usage-analytics service, kept on this machine: each event is appended
// as one JSON line ({"time", "event", "attributes"}) to
// "$XDG_DATA_HOME/sweepora/analytics.log", or
// "<home>/.local/share/sweepora/analytics.log" when XDG_DATA_HOME is unset or
// not absolute. Nothing is sent anywhere. The folder is private (0700) and
// the log is 0600. Thread-safe; every call appends one whole line.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::analytics {

// Attributes in the order they are written.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// False (after a printed line) when the log could not be written.
bool logEvent(std::string_view name, const Attributes& attributes);

std::string logFilePath();

// Empty path: back to the user's data folder.
void setLogFileForTesting(std::string path);

}  // namespace platform::analytics
