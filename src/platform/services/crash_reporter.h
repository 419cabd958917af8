#pragma once
// The crash-reporting half of the usage-analytics service, kept on this
// machine: on a fatal signal (segmentation fault, bus error, illegal
// instruction, arithmetic fault, abort) a short report, the signal and the
// call stack, is appended to "crash.log" beside the usage log; then the
// signal's default action runs, so the process ends as it would have.
//
// The handler only calls write() and backtrace_symbols_fd() on a descriptor
// opened when it is installed (plus backtrace(), loaded in advance), so it is
// safe in a signal handler. Install it once, from the main thread, at
// launch. Not for tests or sanitizer builds, whose own handlers it would
// replace.
#include <string>

namespace platform {

// False (after a printed line) when the report file could not be opened;
// nothing is installed then. A second call does nothing and returns true.
bool installCrashReporter();
bool installCrashReporter(const std::string& reportPath);

// "$XDG_DATA_HOME/sweepora/crash.log" or
// "<home>/.local/share/sweepora/crash.log".
std::string crashReportPath();

}  // namespace platform
