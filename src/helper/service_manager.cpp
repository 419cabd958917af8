#include "helper/service_manager.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

namespace helper {

bool SystemctlServiceManager::disableNow(const std::string& unit) {
  return run({systemctl_, "disable", "--now", "--", unit});
}

bool SystemctlServiceManager::reload() { return run({systemctl_, "daemon-reload"}); }

bool SystemctlServiceManager::run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  char* environment[] = {nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, systemctl_.c_str(), nullptr, nullptr, argv.data(), environment) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace helper
