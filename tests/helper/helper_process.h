#pragma once
// The test build of the helper tool as a real process, started the way the
// service manager starts it (a listening socket handed over as descriptor 3),
// on a socket in a temporary folder, and the test client that it serves.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace helpertest {

class HelperProcess {
 public:
  // Binds <folder>/socket and starts the helper with it, with `environment`
  // ("NAME=value") added to the tests' own.
  explicit HelperProcess(const std::string& folder, const std::vector<std::string>& environment = {});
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
  // Its resident memory (VmRSS) and the most it ever held (VmHWM), in KiB;
  // nothing once it has ended.
  std::optional<long> residentKiB() const { return statusKiB("VmRSS:"); }
  std::optional<long> peakKiB() const { return statusKiB("VmHWM:"); }
  // The sockets it holds open: its listening socket, and one for each
  // connection it took or lets wait for a place.
  size_t socketCount() const;
  std::string log() const;     // standard error
  std::string output() const;  // standard output

 private:
  std::optional<long> statusKiB(const std::string& field) const;

  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct ClientRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Starts the test client (or a copy of it at `program`) with `arguments`
// after the socket path; `wait` collects its output and exit status.
class ClientProcess {
 public:
  ClientProcess(const std::string& socket, const std::vector<std::string>& arguments,
                const std::string& program = SWEEPORA_HELPER_TEST_CLIENT);
  ~ClientProcess();
  // Whether it printed `line` within `timeout`; what it printed stays for wait().
  bool waitForLine(const std::string& line, std::chrono::milliseconds timeout);
  ClientRun wait();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string text_;  // printed so far
};

ClientRun runClient(const std::string& socket, const std::vector<std::string>& arguments);

// The "file://" string of a path, as clients send it.
std::string urlOf(const std::filesystem::path& path);

// Polls pred() until it holds or `timeout` passes; its last answer.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

// A user other than the tests' own (root), for peers of another user.
inline constexpr uid_t kOtherUser = 65534;

// What gives a client that builds the largest messages on a busy machine, or
// under a sanitizer, the time it needs before its message arrives.
inline const std::vector<std::string> kPatientHelper = {"SWEEPORA_HELPER_PEER_BOUND_MS=600000",
                                                        "SWEEPORA_HELPER_EXIT_MS=600000"};

// The helper's test build on a socket in `dir` that every user can reach.
std::unique_ptr<HelperProcess> startHelper(const testsupport::TempDir& dir,
                                           const std::vector<std::string>& environment = {});

// A test with the helper's test build running on a socket in its own
// temporary folder. Fails unless it runs as root with a root-owned test
// client: the peer check admits nothing else, as CI builds it.
class RunningHelper : public testing::Test {
 protected:
  void SetUp() override;
  // The helper's settings. Its exit timer is long by default: a test of
  // anything else must not see the helper leave because the machine was
  // slow between two requests. Tests of the exit take the build's own.
  virtual std::vector<std::string> helperEnvironment() const { return {"SWEEPORA_HELPER_EXIT_MS=600000"}; }
  const std::string& socket() const { return helper_->socketPath(); }

  testsupport::TempDir dir_;
  std::unique_ptr<HelperProcess> helper_;
};

}  // namespace helpertest
