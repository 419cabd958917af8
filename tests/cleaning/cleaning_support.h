#pragma once
// Shared pieces of the cleaning tests: a page that records what a clean tells
// it, a scripted stand-in for the relay, and a switch that makes the whole
// process act as an unprivileged user (tests run as root in CI, and root may
// delete anything).
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "cleaning/xpc_service_channel.h"
#include "platform/core/dispatch.h"

namespace cleaningtest {

inline constexpr uid_t kNobody = 65534;

// While alive, the effective user and group of every thread of the process
// are nobody's (when the process runs as root; otherwise nothing changes).
class ActAsNobody {
 public:
  ActAsNobody();
  ~ActAsNobody();
  ActAsNobody(const ActAsNobody&) = delete;
  ActAsNobody& operator=(const ActAsNobody&) = delete;

 private:
  bool switched_ = false;
  std::vector<gid_t> groups_;
};

// Runs the main queue until pred() holds, also when what it waits for
// happens on another queue. False after 10 s.
bool waitFor(const std::function<bool()>& pred);

// Records every call; the four CleanProtocol calls must come on the main queue.
class RecordingPage final : public cleaning::CleanProtocol {
 public:
  struct Done {
    bool result = false;
    std::vector<std::string> errorFiles;
    int64_t number = 0;
    int64_t size = 0;
  };
  struct InstallError {
    std::string message;
    int64_t number = 0;
    int64_t size = 0;
  };

  void installFail(const std::string& error) override;
  void processed(const std::string& url, int64_t size) override;
  void finished(bool result, const std::vector<std::string>& errorFiles) override;
  void progress(const std::string& text, int64_t size) override;
  void showPercent(float value) override;
  void done(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size) override;
  void installErrorAndDeleteFile(const std::string& message, int64_t number, int64_t size) override;

  // Runs the main queue until the clean has ended (or 10 s have passed).
  bool waitForEnd();
  int endings() const;

  std::vector<std::pair<std::string, int64_t>> progressCalls;
  std::vector<float> percents;
  std::vector<Done> dones;
  std::vector<InstallError> installErrors;
  bool offMainCall = false;

  // Inherited calls, which may come from any queue.
  mutable std::mutex inheritedMutex;
  std::vector<std::string> inheritedProcessed;
  std::vector<std::pair<bool, std::vector<std::string>>> inheritedFinished;
  std::vector<std::string> inheritedInstallFails;
};

// A relay in the test process. Each request goes to `script`, which answers
// through the Events it is given; events are delivered one by one on the
// channel's own queue, like the real connection's.
class ScriptedRelay {
 public:
  struct Request {
    uint64_t id;
    std::vector<std::string> urls;
    int64_t kind;
  };
  using Script = std::function<void(const Request&, ScriptedRelay&)>;

  explicit ScriptedRelay(Script script);

  cleaning::XPCServiceConnector connector();

  // For scripts: queue one event for the connection.
  void processed(uint64_t id, const std::string& url, int64_t size = 0);
  void finished(uint64_t id, bool result, std::vector<std::string> errorFiles = {});
  void installFail(uint64_t id, const std::string& error);
  void close();

  std::vector<Request> requests() const;
  int connections() const { return connections_.load(); }
  bool refuseConnections = false;
  bool refuseSends = false;

 private:
  class Channel;
  Script script_;
  platform::dispatch::QueuePtr queue_ = platform::dispatch::makeSerialQueue("scripted-relay");
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::shared_ptr<cleaning::XPCServiceChannel::Events> events_;
  std::shared_ptr<Channel> channel_;
  std::atomic<int> connections_{0};
};

// Starts a program with the parent's environment plus `extraEnvironment`,
// its output appended to `logFile`. `listeningSocket` >= 0 is handed over the
// way a service manager hands one over; `uid` other than 0 makes the child
// that user entirely (real, effective and saved ids). The child's pid, or -1.
pid_t spawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                   const std::string& logFile, int listeningSocket = -1, uid_t uid = 0);
// Waits up to `timeout` for the process; its exit status, or -1 after
// killing it when it did not end in time.
int waitForExit(pid_t pid, std::chrono::milliseconds timeout);

// Scripts.
ScriptedRelay::Script helperRemovesAll();
// Fails the URLs whose last component is one of `failing` (as encoded).
ScriptedRelay::Script helperFails(std::vector<std::string> failing);

}  // namespace cleaningtest
