/*
 * Runs the helper's test build and its test clients as child processes and gives tests the means
 * to watch them. The helper inherits a listening socket bound here, in the way of socket
 * activation, and writes its output and log to files in the test's folder. Clients connect to that
 * socket's path and print to a pipe, which is read line by line or up to its end. Both process
 * classes kill and reap a child that is still running when they are destroyed.
 */
#include "helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/fs/url.h"
#include "platform/ipc/socket_activation.h"

extern char** environ;

namespace helpertest {
namespace {

// Reads until the end instead of asking for a size, which also suits /proc files, whose reported
// size is zero. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes "LISTEN_PID=<pid>" into `buffer` with nothing but
// async-signal-safe steps: it runs between fork and exec.
void formatListenPid(char* buffer, pid_t pid) {
  static const char kPrefix[] = "LISTEN_PID=";
  std::memcpy(buffer, kPrefix, sizeof(kPrefix) - 1);
  char digits[24];
  int count = 0;
  // Digits come out last first: 407 is stored as 7, 0, 4 and then copied backwards. The do loop
  // writes one digit even for zero.
  do {
    digits[count++] = static_cast<char>('0' + pid % 10);
    pid /= 10;
  } while (pid > 0);
  char* p = buffer + sizeof(kPrefix) - 1;
  while (count > 0) *p++ = digits[--count];
  *p = '\0';
}

}  // namespace

// The socket is bound before the fork, so clients can connect once the constructor returns; the
// kernel queues them until the helper accepts. If binding fails, no process is started.
HelperProcess::HelperProcess(const std::string& folder, const std::vector<std::string>& extra)
    : folder_(folder), socket_(folder + "/socket") {
  auto listening = platform::bindListeningSocket(socket_);
  if (!listening.valid()) return;

  // Everything the child needs is prepared here: after fork it only copies
  // descriptors and execs.
  std::vector<std::string> environment;
  // Inherited LISTEN_ entries are left out so that they cannot contradict the ones set for this
  // child.
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "LISTEN_", 7) != 0) environment.emplace_back(*entry);
  environment.emplace_back("LISTEN_FDS=1");
  environment.insert(environment.end(), extra.begin(), extra.end());
  // These pointers lead into the strings of `environment`, which must not change from here until
  // exec.
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  // The child's pid is known only after the fork, so envp already points at this buffer and the
  // child fills it in.
  char listenPid[64];
  envp.push_back(listenPid);
  envp.push_back(nullptr);
  const std::string program = SWEEPORA_HELPER_TEST_TOOL;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const std::string outPath = folder + "/helper.out";
  const std::string errPath = folder + "/helper.err";
  const int socketFd = listening.get();

  pid_ = ::fork();
  // Taken by the parent, and also when fork fails with -1; only the child goes on.
  if (pid_ != 0) return;
  // The opened descriptors close at exec, while their dup2 copies on standard output and error
  // stay open. Exit code 126 marks a failed setup and 127 a failed exec.
  int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
  // Socket activation passes descriptors from number 3 on. dup2 onto the same number does nothing
  // and would leave close-on-exec set, so that case clears the flag instead.
  if (socketFd == 3) {
    ::fcntl(3, F_SETFD, 0);
  } else if (::dup2(socketFd, 3) < 0) {
    ::_exit(126);
  }
  formatListenPid(listenPid, ::getpid());
  ::execve(argv[0], argv, envp.data());
  ::_exit(127);
}

HelperProcess::~HelperProcess() {
  // A known status means the child was already reaped and its pid may belong to another process,
  // so no signal is sent then.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    waitExit(std::chrono::seconds(30));
  }
}

// Polls every 10 ms until the child ends, the time runs out or waitpid fails; the last two give
// nullopt. A signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
std::optional<int> HelperProcess::waitExit(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls answer from the stored status.
  if (status_ || pid_ <= 0) return status_;
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A zero timeout still makes one waitpid call, and an exit found that way is kept for later calls.
bool HelperProcess::running() { return !waitExit(std::chrono::milliseconds(0)); }

// `field` is matched as the start of a line and should include the colon: with "VmRSS:", a line
// holding "5120 kB" gives 5120, as stol skips the blanks and stops at the unit.
std::optional<long> HelperProcess::statusKiB(const std::string& field) const {
  std::istringstream status(readFile("/proc/" + std::to_string(pid_) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return std::nullopt;
}

size_t HelperProcess::socketCount() const {
  size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
    // A descriptor can close between the listing and this read; the error then gives an empty
    // path, which is not counted.
    std::error_code linkError;
    if (std::filesystem::read_symlink(entry.path(), linkError).string().rfind("socket:", 0) == 0) ++count;
  }
  return count;
}

std::string HelperProcess::log() const { return readFile(folder_ + "/helper.err"); }
std::string HelperProcess::output() const { return readFile(folder_ + "/helper.out"); }

ClientProcess::ClientProcess(const std::string& socket, const std::vector<std::string>& arguments,
                             const std::string& program) {
  int pipeFds[2];
  // Close-on-exec keeps stray copies of the write end out of other children. With the parent's
  // copy closed below, the pipe ends when the client does, which wait() relies on.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> all = {program, socket};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The pid is not dependable after a failed spawn; -1 keeps wait() and the destructor from acting
  // on it.
  if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  output_ = pipeFds[0];
}

ClientProcess::~ClientProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) ::close(output_);
}

bool ClientProcess::waitForLine(const std::string& line, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto printed = [&] {
    // Matches whole lines only: "connected" is not found in "disconnected", nor before its newline
    // has arrived.
    return text_.rfind(line + "\n", 0) == 0 || text_.find("\n" + line + "\n") != std::string::npos;
  };
  while (!printed()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd entry{output_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return printed();
    char buffer[4096];
    ssize_t n = ::read(output_, buffer, sizeof(buffer));
    if (n <= 0) return printed();
    // Text read here stays in text_, so wait() still returns these lines.
    text_.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

ClientRun ClientProcess::wait() {
  ClientRun run;
  if (pid_ <= 0) return run;
  std::string text = std::move(text_);
  char buffer[4096];
  // The pipe is drained before waitpid, because a client blocked on a full pipe would never exit.
  for (ssize_t n; (n = ::read(output_, buffer, sizeof(buffer))) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Makes a second wait() return an empty run and stops the destructor from signalling a reaped
  // pid.
  pid_ = -1;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

ClientRun runClient(const std::string& socket, const std::vector<std::string>& arguments) {
  return ClientProcess(socket, arguments).wait();
}

std::string urlOf(const std::filesystem::path& path) {
  return platform::Url::fileURLWithPath(path.string()).absoluteString();
}

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look after the deadline, so even a zero timeout tests the condition once.
  return pred();
}

std::unique_ptr<HelperProcess> startHelper(const testsupport::TempDir& dir,
                                           const std::vector<std::string>& environment) {
  ::chmod(dir.path().c_str(), 0755);
  // The constructor creates the socket file, so its mode can be opened up only afterwards. Clients
  // of other users need write permission on it to connect, and the folder's 0755 to reach it.
  auto helper = std::make_unique<HelperProcess>(dir.str(), environment);
  ::chmod(helper->socketPath().c_str(), 0666);
  return helper;
}

void RunningHelper::SetUp() {
  struct stat client {};
  // A failed assertion returns from SetUp at once, so these preconditions are reported before a
  // helper is started.
  ASSERT_EQ(::geteuid(), 0u) << "needs root: the helper's test build serves only a root-owned client";
  ASSERT_EQ(::stat(SWEEPORA_HELPER_TEST_CLIENT, &client), 0) << SWEEPORA_HELPER_TEST_CLIENT;
  ASSERT_EQ(client.st_uid, 0u) << "needs a root-owned test client: " << SWEEPORA_HELPER_TEST_CLIENT;
  helper_ = startHelper(dir_, helperEnvironment());
  ASSERT_TRUE(helper_->started());
}

}  // namespace helpertest
