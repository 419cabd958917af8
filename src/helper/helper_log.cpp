#include "helper/helper_log.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/core/dispatch.h"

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

void LogThrottle::write(std::string_view message) {
  std::string count;
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    const auto now = now_ ? now_() : Clock::now();
    if (written_ == 0 || now - start_ >= interval_) {
      count = takeCountLocked();
      start_ = now;
      written_ = 0;
    }
    if (written_ < burst_) {
      ++written_;
    } else {
      first = left_++ == 0;
      message = {};
    }
  }
  if (!count.empty()) emit(count);
  if (!message.empty()) emit(message);
  if (!first) return;
  // The count is written when the interval ends, whether or not another line comes.
  platform::dispatch::asyncAfter(platform::dispatch::globalQueue(), interval_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->flush();
  });
}

void LogThrottle::flush() {
  std::string count;
  {
    std::lock_guard lock(mutex_);
    count = takeCountLocked();
  }
  if (!count.empty()) emit(count);
}

void LogThrottle::emit(std::string_view line) const {
  if (sink_) return sink_(line);
  log(line);
}

std::string LogThrottle::takeCountLocked() {
  if (left_ == 0) return {};
  std::string line = "... and " + std::to_string(left_) + " more lines about " + about_ + " in " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(interval_).count()) + " s";
  left_ = 0;
  return line;
}

void printLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace helper
