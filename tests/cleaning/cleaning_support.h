#pragma once
// Shared pieces of the cleaning tests: a page that records what a clean tells
// it and the start of helper processes. The scripted relay and the switch to
// an unprivileged user live in tests/support, shared with the page tests.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "platform/core/dispatch.h"
#include "support/act_as_nobody.h"
#include "support/cleaning/scripted_relay.h"

namespace cleaningtest {

// Runs the main queue until pred() holds, also when what it waits for
// happens on another queue. False after `timeout`.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));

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

// Starts a program with the parent's environment plus `extraEnvironment`,
// its output appended to `logFile`. `listeningSocket` >= 0 is handed over the
// way a service manager hands one over; `uid` other than 0 makes the child
// that user entirely (real, effective and saved ids). The child's pid, or -1.
pid_t spawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                   const std::string& logFile, int listeningSocket = -1, uid_t uid = 0);
// Waits up to `timeout` for the process; its exit status, or -1 after
// killing it when it did not end in time.
int waitForExit(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace cleaningtest
