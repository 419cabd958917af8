#include "helper/helper_log.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace helper {
namespace {

void writeWhole(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void log(std::string_view message) {
  std::string text(message);
  ::syslog(LOG_NOTICE, "%s", text.c_str());
  writeWhole(STDERR_FILENO, text + '\n');
}

void printLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace helper
