/*
 * Picks a private per-user folder, reads the user id of a socket's peer, finds the running
 * program's path and launches other programs in two ways. The detached launch forks twice and
 * reaps only the short-lived middle child; the waited launch uses posix_spawn and drains standard
 * error before reaping. Both take their argument array from the same helper.
 */
#include "platform/ipc/user_socket.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/unique_fd.h"

extern char** environ;

namespace platform {
namespace {

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// A folder of ours that only we may enter.
bool isPrivateFolder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  // Any permission bit for group or others disqualifies the folder: 0700 passes, 0750 does not.
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The pointers aim into the strings of items, which must stay alive and unchanged until the exec
// or spawn. The closing null ends the array.
std::vector<char*> argvOf(const std::vector<std::string>& items) {
  std::vector<char*> argv;
  for (const auto& item : items) argv.push_back(const_cast<char*>(item.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string userRuntimeDirectory(std::string* error) {
  if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env && env[0] == '/' && isPrivateFolder(env)) return env;
  std::string path = "/tmp/sweepora-" + std::to_string(geteuid());
  // An existing entry is no error here, because isPrivateFolder then judges it like a new one.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    fail(error, path + ": " + std::strerror(errno));
    return {};
  }
  if (!isPrivateFolder(path)) {
    fail(error, path + " is not a private folder of this user");
    return {};
  }
  return path;
}

std::optional<uid_t> peerUserId(int socket) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
    return std::nullopt;
  return credentials.uid;
}

bool spawnDetached(const std::string& executable, const std::vector<std::string>& arguments, std::string* error) {
  // The array is built before the fork, since allocating in the forked child of a threaded process
  // could deadlock.
  std::vector<std::string> items{executable};
  items.insert(items.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = argvOf(items);
  // Everything the children do between fork and exec is async-signal-safe.
  pid_t child = fork();
  if (child < 0) return fail(error, std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    setsid();
    // The second fork leaves a process that does not lead the session, so it cannot gain a
    // controlling terminal, and that is reaped by init or a subreaper once its parent exits.
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    // Closes every descriptor from 3 up, including the spare one for /dev/null, so the new program
    // inherits only the standard three.
    syscall(SYS_close_range, 3U, ~0U, 0U);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail(error, "could not start " + executable);
  return true;
}

std::string executablePath() {
  char buffer[4096];
  // readlink writes no closing zero; the returned length ends the string.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

int runAndWait(const std::vector<std::string>& argv, std::string* errorOutput) {
  int pipeFds[2] = {-1, -1};
  if (errorOutput && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  platform::UniqueFd readEnd(pipeFds[0]);
  platform::UniqueFd writeEnd(pipeFds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (errorOutput) posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
  std::vector<char*> args = argvOf(argv);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy must be closed, or the read loop below would never see the end of the pipe.
  writeEnd.reset();
  if (spawned != 0) return -1;

  if (errorOutput) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(readEnd.get(), buffer, sizeof(buffer))) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      // Past 64 KiB the output is still read but dropped, so a talkative child does not block on a
      // full pipe. The size is tested before appending, so the text can pass the limit by part of
      // one buffer.
      if (errorOutput->size() < 65536) errorOutput->append(buffer, static_cast<size_t>(n));
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
