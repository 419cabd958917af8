#pragma once
// The test build of the helper tool as a real process, started the way the
// service manager starts it (a listening socket handed over as descriptor 3),
// on a socket in a temporary folder, and the test client that it serves.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace helpertest {

class HelperProcess {
 public:
  // Binds <folder>/socket and starts the helper with it.
  explicit HelperProcess(const std::string& folder);
  // Kills the helper when it is still running.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& socketPath() const { return socket_; }
  // Its exit status once it has ended; nothing when it is still running
  // after `timeout`.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);
  bool running();
  pid_t pid() const { return pid_; }
  // Its resident memory (VmRSS), in KiB; nothing once it has ended.
  std::optional<long> residentKiB() const;
  std::string log() const;     // standard error
  std::string output() const;  // standard output

 private:
  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct ClientRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Starts the test client with `arguments` after the socket path; `wait`
// collects its output and exit status.
class ClientProcess {
 public:
  ClientProcess(const std::string& socket, const std::vector<std::string>& arguments);
  ~ClientProcess();
  ClientRun wait();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

ClientRun runClient(const std::string& socket, const std::vector<std::string>& arguments);

}  // namespace helpertest
