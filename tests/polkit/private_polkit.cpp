/*
 * Gives a test its own bus and polkitd, run below a forked keeper process whose mounts are
 * private. The constructor lays out rules, action and bus configuration, then start() checks what
 * the machine must offer and forks; keep() binds the folders and spawns dbus-daemon, then polkitd.
 * Meanwhile the parent polls the bus until polkitd's name has an owner. A reason in error_ means
 * failure, and keeper_ tells the destructor whether a child is left to end. Argument lists are
 * built before the fork, since keep() should not allocate after it.
 */
#include "polkit/private_polkit.h"

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace polkittest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kPolkitd[] = "/usr/lib/polkit-1/polkitd";
constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kPolkitName[] = "org.freedesktop.PolicyKit1";

// An argument or environment list that lives until exec.
struct Argv {
  explicit Argv(std::vector<std::string> items) : strings(std::move(items)) {
    // The pointers lead into the member strings, so the list is complete once built: changing or
    // copying it would leave pointers to the old characters.
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  std::vector<std::string> strings;
  std::vector<char*> pointers;
};

// A bind of a folder of ours over one of polkit's, inside the namespace.
struct Bind {
  std::string from;
  std::string over;
};

// Async-signal-safe reports from the child: what failed and errno.
void say(const char* what) {
  // Read before the writes below, as each of them may replace errno.
  const char* text = std::strerror(errno);
  (void)!::write(STDERR_FILENO, what, std::strlen(what));
  (void)!::write(STDERR_FILENO, ": ", 2);
  (void)!::write(STDERR_FILENO, text, std::strlen(text));
  (void)!::write(STDERR_FILENO, "\n", 1);
}

pid_t spawn(const Argv& argv, const Argv& env) {
  pid_t pid = ::fork();
  // The child's id and fork's -1 both leave here; the child alone goes on.
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A signal mask survives fork and exec. The keeper blocks SIGTERM, so without this reset the
  // daemons would start with it blocked and the keeper's request to end would stay pending.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(argv.pointers[0], argv.pointers.data(), env.pointers.data());
  // Reached only when execve fails, since on success it does not return.
  say(argv.pointers[0]);
  ::_exit(127);
}

// The child that holds the namespace: binds, starts the bus and polkitd,
// then waits for SIGTERM and ends both. Only system calls from here on.
[[noreturn]] void keep(const std::vector<Bind>& binds, const std::string& socket, const Argv& bus,
                       const Argv& polkitd, const Argv& env, pid_t parent, int log) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Had the parent died before the prctl above, no death signal would come; a changed parent id
  // reveals that.
  if (::getppid() != parent) ::_exit(1);
  // Blocked before any daemon starts, so that a SIGTERM during the setup waits for sigwait below
  // instead of ending the keeper at once.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &term, nullptr);
  ::dup2(log, STDOUT_FILENO);
  ::dup2(log, STDERR_FILENO);

  if (::unshare(CLONE_NEWNS) != 0) {
    say("unshare(CLONE_NEWNS)");
    ::_exit(2);
  }
  // Nothing bound here may travel back to the system's mounts.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    say("making / private");
    ::_exit(2);
  }
  for (const Bind& bind : binds) {
    if (::mount(bind.from.c_str(), bind.over.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      say(bind.over.c_str());
      ::_exit(2);
    }
  }

  // The bus comes first, because polkitd needs it to connect to. The socket's appearance is
  // awaited for up to 500 x 20 ms, about 10 s; a bus that ends in that time ends the keeper with
  // status 3.
  pid_t busPid = spawn(bus, env);
  struct stat info {};
  for (int i = 0; i < 500 && ::stat(socket.c_str(), &info) != 0; ++i) {
    if (::waitpid(busPid, nullptr, WNOHANG) == busPid) ::_exit(3);
    ::usleep(20'000);
  }
  pid_t polkitdPid = spawn(polkitd, env);

  int signal = 0;
  ::sigwait(&term, &signal);
  ::kill(polkitdPid, SIGTERM);
  ::kill(busPid, SIGTERM);
  // Reaps both daemons: wait fails with ECHILD once no child is left, while an interrupted wait is
  // repeated.
  while (::wait(nullptr) > 0 || errno == EINTR) {
  }
  ::_exit(0);
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  // Set explicitly, whatever the umask, because polkitd reads these files as its own user.
  fs::permissions(path, fs::perms(0644));
}

std::string busConfig(const std::string& socket) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" + socket + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
}

// Asks the bus itself who holds polkit's name. A failure at any step reads as "not yet", which
// suits a caller that polls.
bool nameHasOwner(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return false;
  bool owned = false;
  // Marking the connection as a bus client makes it say Hello on start, which a message bus
  // expects before other calls.
  if (sd_bus_set_address(bus, address.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int answer = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", &error, &reply, "s", kPolkitName) >= 0 &&
        sd_bus_message_read(reply, "b", &answer) >= 0)
      owned = answer != 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }
  sd_bus_flush_close_unref(bus);
  return owned;
}

}  // namespace

// Both arguments are pasted in unescaped: `result` must name a member of polkit.Result, and
// `action` may hold no quote. For other users or actions the function returns nothing, which
// leaves the decision to later rules or the action's defaults.
std::string rulesAnsweringNobody(const std::string& action, const std::string& result) {
  return "polkit.addRule(function(action, subject) {\n"
         "  if (action.id == \"" + action + "\" && subject.user == \"nobody\") return polkit.Result." + result +
         ";\n"
         "});\n";
}

std::string blockedForOthers(const std::string& folder) {
  // Climbs from the folder to the root, so /tmp/a checks /tmp/a, /tmp and /. A folder that cannot
  // be examined counts as closed.
  for (fs::path path = folder; !path.empty(); path = path.parent_path()) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return path.string();
    // The root is its own parent, so without this the loop would not end.
    if (path == path.root_path()) break;
  }
  return "";
}

PrivatePolkit::PrivatePolkit(const std::string& rules, const std::string& actionFileName, const std::string& action) {
  fs::permissions(dir_.path(), fs::perms(0755));
  // "shared-rules" stays empty: bound over the system's folder, it hides the rules installed there
  // from this polkitd.
  for (const char* folder : {"rules", "shared-rules", "actions"}) fs::permissions(dir_.makeDir(folder), fs::perms(0755));
  writeText(dir_.path() / "rules" / "00-test.rules", rules);
  writeText(dir_.path() / "actions" / actionFileName, action);
  socket_ = (dir_.path() / "system_bus_socket").string();
  address_ = "unix:path=" + socket_;
  writeText(dir_.path() / "bus.conf", busConfig(socket_));
  start();
}

// Each check that fails leaves its reason in error_ and returns with keeper_ still -1, so the
// destructor has nothing to end.
void PrivatePolkit::start() {
  if (::geteuid() != 0) {
    error_ = "the polkit tests start polkitd in a mount namespace of their own and must run as root";
    return;
  }
  for (const char* program : {kPolkitd, kDbusDaemon}) {
    if (::access(program, X_OK) != 0) {
      error_ = std::string(program) + " is missing: scripts/deps installs polkitd and dbus-daemon";
      return;
    }
  }
  if (::getpwnam("polkitd") == nullptr) {
    error_ = "there is no user polkitd, whom polkitd runs as: reinstall the polkitd package";
    return;
  }
  if (std::string blocked = blockedForOthers(dir_.str()); !blocked.empty()) {
    error_ = "polkitd and nobody cannot reach the temporary folder: " + blocked + " is closed to others (set TMPDIR)";
    return;
  }

  const std::vector<Bind> binds = {{(dir_.path() / "rules").string(), "/etc/polkit-1/rules.d"},
                                   {(dir_.path() / "shared-rules").string(), "/usr/share/polkit-1/rules.d"},
                                   {(dir_.path() / "actions").string(), "/usr/share/polkit-1/actions"}};
  for (const Bind& bind : binds) {
    // A bind needs an existing folder to cover.
    if (!fs::is_directory(bind.over)) {
      error_ = bind.over + " is missing: the polkitd package makes it";
      return;
    }
  }
  const Argv bus({kDbusDaemon, "--nofork", "--nopidfile", "--config-file=" + (dir_.path() / "bus.conf").string()});
  const Argv polkitd({kPolkitd, "--no-debug"});
  const Argv env({"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "DBUS_SYSTEM_BUS_ADDRESS=" + address_});
  const std::string logPath = (dir_.path() / "log").string();
  // Close-on-exec applies to this descriptor, not to the copies keep() makes with dup2, so the
  // daemons keep their output. Appending lets both write to one file.
  int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (logFd < 0) {
    error_ = "cannot write " + logPath;
    return;
  }
  // Taken before the fork, for the keeper to compare with its parent's id.
  const pid_t parent = ::getpid();
  keeper_ = ::fork();
  if (keeper_ == 0) keep(binds, socket_, bus, polkitd, env, parent, logFd);
  ::close(logFd);
  if (keeper_ < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (!waitUntilPolkitOwnsItsName()) error_ += "\n--- dbus-daemon and polkitd said:\n" + log();
}

bool PrivatePolkit::waitUntilPolkitOwnsItsName() {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(keeper_, &status, WNOHANG) == keeper_) {
      // Already reaped, so the destructor must not signal an id that may by now belong to another
      // process. The status reported is the raw wait status: an exit with 2 shows as 512.
      keeper_ = -1;
      error_ = "the namespace holding polkit ended early (status " + std::to_string(status) + ")";
      return false;
    }
    if (fs::exists(socket_) && nameHasOwner(address_)) return true;
    std::this_thread::sleep_for(50ms);
  }
  // keeper_ is kept here, so the destructor still ends the namespace.
  error_ = "polkitd did not take its name on the private bus within 30 s";
  return false;
}

std::string PrivatePolkit::log() const {
  std::ifstream in(dir_.path() / "log", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

PrivatePolkit::~PrivatePolkit() {
  if (keeper_ <= 0) return;
  ::kill(keeper_, SIGTERM);
  // Allows 200 x 50 ms, about 10 s, for an orderly end. After that the keeper is killed, and the
  // death signal set in spawn() takes the daemons with it.
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(keeper_, nullptr, WNOHANG) == keeper_) return;
    std::this_thread::sleep_for(50ms);
  }
  ::kill(keeper_, SIGKILL);
  ::waitpid(keeper_, nullptr, 0);
}

}  // namespace polkittest
