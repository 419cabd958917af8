/*
 * Pumps the main queue while a clean runs, records the calls a page receives, and starts and reaps
 * helper processes. Calls checked for the main thread go into plain vectors, while the inherited
 * ones may come from other threads and share one mutex. A child's arguments and environment are
 * built before the fork, because the child may not allocate afterwards.
 */
#include "cleaning_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace cleaningtest {

namespace dispatch = platform::dispatch;

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline)
    if (dispatch::runMainUntil(pred, std::chrono::milliseconds(2))) return true;
  // One last look, so a pred that came true in the final turn, or a timeout of zero, still gets an
  // answer.
  return pred();
}

void RecordingPage::installFail(const std::string& error) {
  std::lock_guard lock(inheritedMutex);
  inheritedInstallFails.push_back(error);
}

void RecordingPage::processed(const std::string& url, int64_t size) {
  (void)size;
  std::lock_guard lock(inheritedMutex);
  inheritedProcessed.push_back(url);
}

void RecordingPage::finished(bool result, const std::vector<std::string>& errorFiles) {
  std::lock_guard lock(inheritedMutex);
  inheritedFinished.emplace_back(result, errorFiles);
}

void RecordingPage::progress(const std::string& text, int64_t size) {
  // Sticks once set, so a single call off the main thread stays visible after later correct ones.
  offMainCall |= !dispatch::isMainThread();
  progressCalls.emplace_back(text, size);
}

void RecordingPage::showPercent(float value) {
  offMainCall |= !dispatch::isMainThread();
  percents.push_back(value);
}

void RecordingPage::done(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size) {
  offMainCall |= !dispatch::isMainThread();
  dones.push_back({result, errorFiles, number, size});
}

void RecordingPage::installErrorAndDeleteFile(const std::string& message, int64_t number, int64_t size) {
  offMainCall |= !dispatch::isMainThread();
  installErrors.push_back({message, number, size});
}

bool RecordingPage::waitForEnd() {
  bool ended = dispatch::runMainUntil([this] { return endings() > 0; }, std::chrono::seconds(10));
  // Whatever else was queued by then (a second ending would be) runs too.
  dispatch::runMainUntil({}, std::chrono::milliseconds(50));
  // Taken before the extra 50 ms, so an ending that arrives only in them shows in endings() but
  // not here.
  return ended;
}

int RecordingPage::endings() const { return static_cast<int>(dones.size() + installErrors.size()); }

pid_t spawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                   const std::string& logFile, int listeningSocket, uid_t uid) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  // Filled in by the child, which alone knows its pid.
  if (listeningSocket >= 0) {
    environment.emplace_back("LISTEN_FDS=1");
    // Twenty NUL bytes reserve room for the digits; this entry must stay last, since the child
    // finds it by position.
    environment.emplace_back("LISTEN_PID=" + std::string(20, '\0'));
  }
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) return -1;

  pid_t pid = fork();
  if (pid != 0) {
    close(log);
    return pid;
  }
  // Child: async-signal-safe calls only.
  if (listeningSocket >= 0) {
    char* slot = envp[envp.size() - 2] + std::strlen("LISTEN_PID=");
    char digits[20];
    int n = 0;
    // Digits come out lowest first: pid 4071 gives 1, 7, 0, 4, which the next loop writes back
    // reversed.
    for (pid_t self = getpid(); self > 0; self /= 10) digits[n++] = static_cast<char>('0' + self % 10);
    for (int i = 0; i < n; ++i) slot[i] = digits[n - 1 - i];
    slot[n] = '\0';
    if (listeningSocket == 3) {
      // dup2 of 3 onto itself would change nothing and leave close-on-exec set, so the flag is
      // cleared directly.
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(listeningSocket, 3);
    }
  }
  dup2(log, STDOUT_FILENO);
  dup2(log, STDERR_FILENO);
  // Groups go before the user id, because a process that has given up root may no longer change
  // them.
  if (uid != 0 && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
    _exit(126);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

int waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  // Reaps the killed child, so no zombie stays behind.
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace cleaningtest
