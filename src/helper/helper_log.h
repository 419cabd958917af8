#pragma once
// The helper tool's log: each message goes to the system log and to standard
// error as it stands, passed through a constant format, so a "%" in a path is
// written literally. Lines may come from any thread; each is written whole.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace helper {

void log(std::string_view message);

// The few lines that go to standard output instead of the log.
void printLine(std::string_view line);

// Lines that peers can make come by the thousand (a refused connection, a
// connection closed for what its peer did, a refused call): of one kind, at
// most `burst` are written an interval; the rest are counted, and the count
// is written as one line once the interval has passed ("… and 812 more lines
// about connections in 10 s"). Thread-safe; held by shared_ptr, as the count
// is written later from a global queue.
class LogThrottle : public std::enable_shared_from_this<LogThrottle> {
 public:
  using Clock = std::chrono::steady_clock;
  // Where lines go and what time it is: log() and the steady clock, unless
  // a test gives its own.
  using Sink = std::function<void(std::string_view line)>;
  using Now = std::function<Clock::time_point()>;

  LogThrottle(std::string about, size_t burst, std::chrono::milliseconds interval, Sink sink = nullptr,
              Now now = nullptr)
      : about_(std::move(about)), burst_(burst), interval_(interval), sink_(std::move(sink)), now_(std::move(now)) {}

  void write(std::string_view message);
  // Writes the count of what was left out so far, if any.
  void flush();

 private:
  void emit(std::string_view line) const;
  // The line that counts what was left out; empty when nothing was. Needs mutex_.
  std::string takeCountLocked();

  const std::string about_;
  const size_t burst_;
  const std::chrono::milliseconds interval_;
  const Sink sink_;
  const Now now_;
  std::mutex mutex_;
  Clock::time_point start_;
  size_t written_ = 0;
  size_t left_ = 0;
};

}  // namespace helper
