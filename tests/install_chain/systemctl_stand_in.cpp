// Plays systemd's part in the install test's system root, on a machine whose
// process 1 is not systemd; bound over /usr/bin/systemctl there. It appends
// each call to /run/systemctl-calls (one line, arguments joined by blanks).
// "daemon-reload" does nothing more. "enable --now <name>.socket" does what
// systemd would for the helper: from the written units, it listens where the
// socket unit says (its folder made 0755, the socket with its SocketMode) and
// hands the socket to the service's ExecStart on the first connection,
// through systemd-socket-activate, left running in a session of its own.
// "disable --now <name>.socket" and "stop <name>.service", the removal's
// calls, do nothing more: the system root ends what a run started when that
// run ends, so nothing of an earlier run is left to stop. Any other call
// fails, so that one the test does not expect shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kUnitFolder[] = "/etc/systemd/system/";
constexpr char kSocketActivate[] = "/usr/bin/systemd-socket-activate";

// The value of the first "<key>=" line of a unit file; "" when none.
std::string unitValue(const std::string& unit, const std::string& key) {
  std::ifstream in(kUnitFolder + unit);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

int start(const std::string& socketUnit) {
  const std::string service = socketUnit.substr(0, socketUnit.size() - 7) + ".service";
  const std::string listen = unitValue(socketUnit, "ListenStream");
  const std::string program = unitValue(service, "ExecStart");
  const std::string socketMode = unitValue(socketUnit, "SocketMode");
  const mode_t mode = socketMode.empty() ? 0666 : static_cast<mode_t>(std::stoul(socketMode, nullptr, 8));
  if (listen.empty() || listen.front() != '/' || program.empty()) {
    std::fprintf(stderr, "systemctl stand-in: %s or %s names no socket path or program\n", socketUnit.c_str(),
                 service.c_str());
    return 1;
  }
  std::error_code ec;
  fs::create_directories(fs::path(listen).parent_path(), ec);
  fs::permissions(fs::path(listen).parent_path(), fs::perms(0755), ec);
  fs::remove(listen, ec);

  if (pid_t child = ::fork(); child == 0) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    const int log = ::open("/run/helper.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
    }
    std::vector<std::string> args{kSocketActivate, "-l", listen, program};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};
    ::execve(kSocketActivate, argv.data(), noEnvironment);
    std::perror(kSocketActivate);
    ::_exit(127);
  } else if (child > 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  // Started means listening, as with systemd, with the socket's mode
  // (systemd-socket-activate makes it with a mode of its own).
  for (int i = 0; i < 1500; ++i) {
    struct stat info {};
    if (::stat(listen.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return ::chmod(listen.c_str(), mode) == 0 ? 0 : 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "systemctl stand-in: nothing listens on %s\n", listen.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  {
    std::ofstream calls("/run/systemctl-calls", std::ios::app);
    for (size_t i = 0; i < args.size(); ++i) calls << (i ? " " : "") << args[i];
    calls << "\n";
  }
  if (args == std::vector<std::string>{"daemon-reload"}) return 0;
  auto endsWith = [](const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  if (args.size() == 3 && args[0] == "disable" && args[1] == "--now" && endsWith(args[2], ".socket")) return 0;
  if (args.size() == 2 && args[0] == "stop" && endsWith(args[1], ".service")) return 0;
  if (args.size() == 3 && args[0] == "enable" && args[1] == "--now" && args[2].size() > 7 &&
      args[2].substr(args[2].size() - 7) == ".socket")
    return start(args[2]);
  std::fprintf(stderr, "systemctl stand-in: unexpected call\n");
  return 1;
}
