#include "platform/services/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "platform/fs/system_path.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Read by the signal handler, which can take nothing else: set once at
// install, before any handler is in place.
int gReportFd = -1;
alignas(16) char gAlternateStack[64 * 1024];

void writeAll(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(gReportFd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void writeText(const char* text) { writeAll(text, std::strlen(text)); }

void writeNumber(long long value) {
  char digits[24];
  size_t at = sizeof digits;
  bool negative = value < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--at] = '-';
  writeAll(digits + at, sizeof digits - at);
}

void onFatalSignal(int signal) {
  const int savedErrno = errno;
  writeText("\n=== Sweepora crashed: signal ");
  writeNumber(signal);
  writeText(" at ");
  writeNumber(static_cast<long long>(::time(nullptr)));
  writeText(" (seconds since 1970)\n");
  void* frames[64];
  int count = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, count, gReportFd);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  ::sigemptyset(&defaults.sa_mask);
  ::sigaction(signal, &defaults, nullptr);
  errno = savedErrno;
  ::raise(signal);
}

}  // namespace

std::string crashReportPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : homeDirectory() + "/.local/share";
  return base + "/sweepora/crash.log";
}

bool installCrashReporter() { return installCrashReporter(crashReportPath()); }

bool installCrashReporter(const std::string& reportPath) {
  if (gReportFd >= 0) return true;
  std::error_code ec;
  auto folder = std::filesystem::path(reportPath).parent_path();
  if (std::filesystem::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
  int fd = ::open(reportPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::cerr << "Could not open the crash report " << reportPath << ": " << std::strerror(errno) << std::endl;
    return false;
  }
  gReportFd = fd;
  // backtrace() loads its unwinder on first use, which a signal handler must
  // not do.
  void* warmUp[2];
  ::backtrace(warmUp, 2);
  // A stack of its own, so a stack overflow can still be reported.
  stack_t stack{};
  stack.ss_sp = gAlternateStack;
  stack.ss_size = sizeof gAlternateStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK;
  ::sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  return true;
}

}  // namespace platform
