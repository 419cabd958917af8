#include "helper/test_build_authority.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/core/unique_fd.h"

namespace helper {
namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

bool TestBuildAuthority::authorize(const platform::PeerProcess& /*subject*/, std::string& reason) {
  const std::string hold = folder_ + "/authority-hold";
  if (exists(hold)) {
    platform::UniqueFd marker(
        ::open((folder_ + "/authority-waiting").c_str(), O_CREAT | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644));
    while (exists(hold)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!exists(folder_ + "/authority-deny")) return true;
  reason = "denied by the test";
  return false;
}

}  // namespace helper
