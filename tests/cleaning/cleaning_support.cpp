#include "cleaning_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace cleaningtest {

namespace dispatch = platform::dispatch;

ActAsNobody::ActAsNobody() {
  if (geteuid() != 0) return;
  int count = getgroups(0, nullptr);
  groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0) getgroups(count, groups_.data());
  // glibc applies these to every thread of the process.
  if (setgroups(0, nullptr) != 0 || setegid(kNobody) != 0 || seteuid(kNobody) != 0)
    throw std::runtime_error("cannot act as nobody");
  switched_ = true;
}

ActAsNobody::~ActAsNobody() {
  if (!switched_) return;
  // The saved user id is still root, so the way back is open.
  if (seteuid(0) != 0 || setegid(0) != 0 || setgroups(groups_.size(), groups_.data()) != 0) std::abort();
}

bool waitFor(const std::function<bool()>& pred) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline)
    if (dispatch::runMainUntil(pred, std::chrono::milliseconds(2))) return true;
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
  return ended;
}

int RecordingPage::endings() const { return static_cast<int>(dones.size() + installErrors.size()); }

class ScriptedRelay::Channel final : public cleaning::XPCServiceChannel {
 public:
  explicit Channel(ScriptedRelay& relay) : relay_(relay) {}

  bool operationFiles(uint64_t requestId, const std::vector<std::string>& urls, int64_t kind) override {
    if (relay_.refuseSends || closed) return false;
    Request request{requestId, urls, kind};
    {
      std::lock_guard lock(relay_.mutex_);
      relay_.requests_.push_back(request);
    }
    relay_.queue_->async([this, request] { relay_.script_(request, relay_); });
    return true;
  }

  void installHelperTool(std::function<void(std::optional<std::string>)> reply) override {
    relay_.queue_->async([reply = std::move(reply)] { reply(std::nullopt); });
  }

  void disconnect() override {}

  std::atomic<bool> closed{false};

 private:
  ScriptedRelay& relay_;
};

ScriptedRelay::ScriptedRelay(Script script) : script_(std::move(script)) {}

cleaning::XPCServiceConnector ScriptedRelay::connector() {
  return [this](const std::string&, std::shared_ptr<cleaning::XPCServiceChannel::Events> events)
             -> std::shared_ptr<cleaning::XPCServiceChannel> {
    if (refuseConnections) return nullptr;
    ++connections_;
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
    channel_ = std::make_shared<Channel>(*this);
    return channel_;
  };
}

void ScriptedRelay::processed(uint64_t id, const std::string& url, int64_t size) {
  std::lock_guard lock(mutex_);
  queue_->async([events = events_, id, url, size] { events->processed(id, url, size); });
}

void ScriptedRelay::finished(uint64_t id, bool result, std::vector<std::string> errorFiles) {
  std::lock_guard lock(mutex_);
  queue_->async([events = events_, id, result, errorFiles = std::move(errorFiles)] {
    events->finished(id, result, errorFiles);
  });
}

void ScriptedRelay::installFail(uint64_t id, const std::string& error) {
  std::lock_guard lock(mutex_);
  queue_->async([events = events_, id, error] { events->installFail(id, error); });
}

void ScriptedRelay::close() {
  std::lock_guard lock(mutex_);
  if (channel_) channel_->closed = true;
  queue_->async([events = events_] { events->closed(); });
}

std::vector<ScriptedRelay::Request> ScriptedRelay::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

ScriptedRelay::Script helperRemovesAll() {
  return [](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    for (const auto& url : request.urls) relay.processed(request.id, url, 1);
    relay.finished(request.id, true);
  };
}

ScriptedRelay::Script helperFails(std::vector<std::string> failing) {
  return [failing](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    std::vector<std::string> errors;
    for (const auto& url : request.urls) {
      bool fails = false;
      // By the URL's last component: the temporary folder's random name may
      // hold any short text too.
      for (const auto& f : failing) fails |= url.ends_with("/" + f) || url.ends_with("/" + f + "/");
      if (fails)
        errors.push_back(url);
      else
        relay.processed(request.id, url, 1);
    }
    relay.finished(request.id, errors.empty(), errors);
  };
}

pid_t spawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                   const std::string& logFile, int listeningSocket, uid_t uid) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  // Filled in by the child, which alone knows its pid.
  if (listeningSocket >= 0) {
    environment.emplace_back("LISTEN_FDS=1");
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
    for (pid_t self = getpid(); self > 0; self /= 10) digits[n++] = static_cast<char>('0' + self % 10);
    for (int i = 0; i < n; ++i) slot[i] = digits[n - 1 - i];
    slot[n] = '\0';
    if (listeningSocket == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(listeningSocket, 3);
    }
  }
  dup2(log, STDOUT_FILENO);
  dup2(log, STDERR_FILENO);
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
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace cleaningtest
