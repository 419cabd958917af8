#include "relay/helper_installer.h"

#include <unistd.h>

#include <cstdio>

#include "platform/ipc/user_socket.h"
#include "platform/privilege/helper_install.h"

namespace relay {
namespace {

namespace install = platform::helper_install;

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

PkexecHelperInstaller::PkexecHelperInstaller(std::string relayExecutable, std::string pkexec)
    : relayExecutable_(std::move(relayExecutable)), pkexec_(std::move(pkexec)) {}

std::optional<std::string> PkexecHelperInstaller::ensureInstalled() {
  std::lock_guard lock(mutex_);
  const auto locations = install::Locations::forApplicationFolder(folderOf(relayExecutable_));
  // Refused before anyone is asked for a password.
  if (auto status = install::checkBundledHelper(locations, relayExecutable_); status != install::Status::ok)
    return install::installErrorCode(static_cast<int>(status), "");
  // Without systemd the helper could never be started: nobody is asked for
  // a password for an install that cannot work.
  if (!install::serviceManagerRuns())
    return install::installErrorCode(static_cast<int>(install::Status::noServiceManager), "");
  // The helper of another copy refuses this relay, and replacing it would
  // strand that copy: the user hears which copy is in the way.
  if (auto served = install::installedHelperClient(locations); served && *served != relayExecutable_)
    return install::otherCopyErrorCode(*served);
  if (install::isInstalledAndCurrent(locations)) return std::nullopt;
  std::string errorOutput;
  int status = platform::runAndWait({pkexec_, relayExecutable_, "--install-helper"}, &errorOutput);
  if (status != 0) std::fprintf(stderr, "helper install: pkexec exited with %d: %s\n", status, errorOutput.c_str());
  std::string code = install::installErrorCode(status, errorOutput);
  if (code.empty()) return std::nullopt;
  return code;
}

int runInstallStep(const std::string& relayExecutable) {
  if (geteuid() != 0) return static_cast<int>(install::Status::installFailed);
  const auto locations = install::Locations::forApplicationFolder(folderOf(relayExecutable));
  auto systemctl = [](const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/usr/bin/systemctl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return platform::runAndWait(argv) == 0;
  };
  return static_cast<int>(install::installHelperTool(locations, relayExecutable, systemctl));
}

}  // namespace relay
