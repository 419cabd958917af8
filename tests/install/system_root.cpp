/*
 * Runs a program as a chosen user inside a chroot assembled from the host's own directories, and
 * hands back its output and exit code. The constructor prepares the folder tree and a list of bind
 * mounts, bindOver appends to that list, and run applies it in order within a private mount
 * namespace. A forked keeper process does the mounting, starts the program, enforces the timeout
 * and clears up leftover processes. Output returns through a memfd and the raw wait status through
 * a pipe. runProgram is the plain counterpart: it spawns directly on the host, with no isolation
 * and no timeout.
 */
#include "install/system_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace installtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An argument or environment list that lives until exec.
struct Argv {
  // The pointers refer to this object's own strings, so the strings must not change afterwards,
  // and a copied Argv would still point into the source.
  explicit Argv(const std::vector<std::string>& items) : strings(items) {
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  std::vector<std::string> strings;
  std::vector<char*> pointers;
};

// Reports from the keeper: what failed, and errno.
[[noreturn]] void fail(const std::string& what) {
  // In the keeper, stderr is already the output memfd, so this text ends up in Result::output.
  // Exiting without writing to the status pipe is what tells run() that setup failed.
  std::fprintf(stderr, "system root: %s: %s\n", what.c_str(), std::strerror(errno));
  std::fflush(stderr);
  ::_exit(125);
}

// Rewinds first, because the writers' duplicated descriptors share this file offset and leave it
// at the end of what they wrote.
std::string readAll(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[8192];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// The keeper's own children: the program and every process it left behind.
std::vector<pid_t> children() {
  std::vector<pid_t> pids;
  const std::string self = std::to_string(::getpid());
  DIR* proc = ::opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: comm may hold spaces, so read after its ')'.
    auto close = line.rfind(')');
    // A process may vanish between readdir and the open; its line is then empty and it is skipped.
    if (close == std::string::npos) continue;
    // For "12 (a) b) S 7" the last ')' leaves " S 7", which gives state S and parent 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self) pids.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
  }
  ::closedir(proc);
  return pids;
}

// Reaps every child that has ended; the wait status of `program` when it was
// among them.
void reap(pid_t program, int* programStatus, bool* programEnded) {
  int status = 0;
  pid_t pid = 0;
  // waitpid gives 0 when the remaining children still run and -1 when there are none; both end the
  // loop.
  while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
    if (pid != program) continue;
    *programStatus = status;
    *programEnded = true;
  }
}

bool anyChildLeft() {
  siginfo_t info{};
  // WNOWAIT leaves an ended child for reap() to collect. With WNOHANG the call succeeds even if no
  // child has ended yet, and fails once none exist.
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

}  // namespace

SystemRoot::SystemRoot(fs::path root) : root_(std::move(root)) {
  fs::create_directories(root_);
  // Set explicitly, since the umask may have narrowed the mode at creation.
  fs::permissions(root_, fs::perms(0755));
  for (const char* folder : {"usr", "etc"}) {
    fs::create_directories(root_ / folder);
    binds_.push_back({std::string("/") + folder, (root_ / folder).string(), true});
  }
  for (const char* folder : {"proc", "dev"}) {
    fs::create_directories(root_ / folder);
    binds_.push_back({std::string("/") + folder, (root_ / folder).string(), false});
  }
  // bin, lib and the rest: links into /usr on a merged system, folders else.
  for (const char* name : {"bin", "sbin", "lib", "lib32", "lib64", "libx32"}) {
    const fs::path real = fs::path("/") / name;
    std::error_code ec;
    if (fs::is_symlink(real, ec)) {
      // symlink_status looks at the link itself. A link to usr/bin dangles while the root's usr is
      // still empty, so a check that follows it would miss it and creating it again would throw.
      if (!fs::exists(fs::symlink_status(root_ / name))) fs::create_symlink(fs::read_symlink(real), root_ / name);
    } else if (fs::is_directory(real, ec)) {
      fs::create_directories(root_ / name);
      binds_.push_back({real.string(), (root_ / name).string(), true});
    }
  }
  fs::create_directories(root_ / "tmp");
  fs::permissions(root_ / "tmp", fs::perms(01777));
  fs::create_directories(root_ / "run");
  fs::permissions(root_ / "run", fs::perms(0755));
  fs::create_directories(root_ / "var");
  if (!fs::exists(fs::symlink_status(root_ / "var/run"))) fs::create_symlink("../run", root_ / "var/run");
  fs::create_directories(root_ / "root");
  fs::permissions(root_ / "root", fs::perms(0700));
}

void SystemRoot::bindOver(const fs::path& from, const std::string& inside) {
  // `inside` must begin with '/': it is cut off because appending an absolute path would replace
  // root_. "/etc/x" becomes root_/etc/x. The target has to exist by the time run() mounts, and a
  // later bind covers an earlier one.
  binds_.push_back({from.string(), (root_ / inside.substr(1)).string(), false});
}

SystemRoot::Result SystemRoot::run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                   uid_t uid, std::chrono::seconds timeout) const {
  Result result;
  const passwd* user = ::getpwuid(uid);
  if (!user) {
    result.error = "no user " + std::to_string(uid);
    return result;
  }
  const gid_t gid = user->pw_gid;
  const int output = ::memfd_create("system-root-output", MFD_CLOEXEC);
  int statusPipe[2] = {-1, -1};
  if (output < 0 || ::pipe2(statusPipe, O_CLOEXEC) != 0) {
    result.error = std::string("memfd or pipe: ") + std::strerror(errno);
    return result;
  }
  const Argv program(argv);
  const Argv env(environment);
  const pid_t parent = ::getpid();

  const pid_t keeper = ::fork();
  if (keeper == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the prctl above, no death signal would come, so the changed parent
    // pid is checked.
    if (::getppid() != parent) ::_exit(125);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    // Whatever the program leaves behind comes back to the keeper.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) fail("subreaper");
    if (::unshare(CLONE_NEWNS) != 0) fail("unshare(CLONE_NEWNS)");
    // Nothing bound here may travel back to the system's mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("making / private");
    for (const Bind& bind : binds_) {
      // The read-only remount below affects a single mount, so submounts brought along recursively
      // would stay writable.
      const unsigned long recursive = bind.readOnly ? 0 : MS_REC;
      if (::mount(bind.from.c_str(), bind.over.c_str(), nullptr, MS_BIND | recursive, nullptr) != 0)
        fail("binding " + bind.from + " over " + bind.over);
      // A bind mount ignores MS_RDONLY when created; it takes this second call.
      if (bind.readOnly && ::mount(nullptr, bind.over.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        fail("making " + bind.over + " read-only");
    }
    if (::chroot(root_.c_str()) != 0 || ::chdir("/") != 0) fail("chroot");

    // The keeper stays privileged and outside the program, so that it can signal and reap whatever
    // remains.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The user id goes last, since giving up root first would make the group calls fail. A
      // failure here ends the child with 125, which is reported as the program's exit code.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) fail("becoming the user");
      ::execve(program.pointers[0], program.pointers.data(), env.pointers.data());
      fail("running " + argv[0]);
    }
    int status = -1;
    bool ended = false;
    const auto deadline = Clock::now() + timeout;
    while (!ended && Clock::now() < deadline) {
      reap(pid, &status, &ended);
      if (!ended) std::this_thread::sleep_for(20ms);
    }
    if (!ended) {
      std::fprintf(stderr, "system root: %s did not end within %lld s\n", argv[0].c_str(),
                   static_cast<long long>(timeout.count()));
      ::kill(pid, SIGKILL);
      status = -1;
    }
    // What it started gets a while to end by itself, then is ended.
    const auto grace = Clock::now() + 2s;
    const auto killAfter = grace + 3s;
    // Counted from the program's end or timeout, leftovers have 2 s to themselves, get SIGTERM
    // every round until 5 s, then SIGKILL. Children orphaned by a kill are adopted by the keeper
    // and found in a later round.
    while (anyChildLeft()) {
      reap(pid, &status, &ended);
      const auto now = Clock::now();
      if (now >= grace)
        for (pid_t child : children()) ::kill(child, now >= killAfter ? SIGKILL : SIGTERM);
      std::this_thread::sleep_for(20ms);
    }
    (void)!::write(statusPipe[1], &status, sizeof(status));
    ::_exit(0);
  }
  ::close(statusPipe[1]);
  if (keeper < 0) {
    result.error = std::string("fork: ") + std::strerror(errno);
    ::close(statusPipe[0]);
    ::close(output);
    return result;
  }
  // The keeper ends by itself: its own waits are bounded.
  int keeperStatus = 0;
  while (::waitpid(keeper, &keeperStatus, 0) < 0 && errno == EINTR) {
  }
  int status = -1;
  // The parent's write end is closed and the keeper has ended, so a keeper that wrote nothing
  // yields end of file here instead of blocking.
  const bool reported = ::read(statusPipe[0], &status, sizeof(status)) == static_cast<ssize_t>(sizeof(status));
  ::close(statusPipe[0]);
  result.output = readAll(output);
  ::close(output);
  if (!reported) {
    result.error = "the system root could not be set up";
    return result;
  }
  // A raw status of 256 gives exit code 1; 9, death by SIGKILL, gives -1.
  result.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* output) {
  // The given variables come first: they win over the test's own.
  std::vector<std::string> env = environment;
  // A name in both lists is passed twice, and a first-match lookup such as getenv finds the given
  // one.
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  const Argv program(argv);
  const Argv envp(env);
  const int out = ::memfd_create("program-output", MFD_CLOEXEC);
  if (out < 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, which is why strerror gets `spawned` below. It
  // does not search PATH, so argv[0] must be a usable path.
  const int spawned =
      ::posix_spawn(&pid, program.pointers[0], &actions, nullptr, program.pointers.data(), envp.pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  if (output)
    *output = spawned == 0 ? readAll(out) : std::string("cannot run ") + argv[0] + ": " + std::strerror(spawned);
  ::close(out);
  if (spawned != 0) return -1;
  // -1 covers death by a signal as well as a program that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace installtest
