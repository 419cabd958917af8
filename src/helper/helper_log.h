#pragma once
// The helper tool's log: each message goes to the system log and to standard
// error as it stands, passed through a constant format, so a "%" in a path is
// written literally. Lines may come from any thread; each is written whole.
#include <string_view>

namespace helper {

void log(std::string_view message);

// The few lines that go to standard output instead of the log.
void printLine(std::string_view line);

}  // namespace helper
