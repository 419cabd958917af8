#include "test_build_authority.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/core/unique_fd.h"

namespace helper {
namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The steering files' names, kept whole in the binary (an optimiser may
// otherwise build a path from immediate stores): the build checks look for
// them to tell the test build from the installed one.
[[gnu::used]] constexpr char kHold[] = "/authority-hold";
[[gnu::used]] constexpr char kWaiting[] = "/authority-waiting";
[[gnu::used]] constexpr char kDeny[] = "/authority-deny";
[[gnu::used]] constexpr char kAsked[] = "/authority-asked";

}  // namespace

bool TestBuildAuthority::authorize(const platform::PeerProcess& subject, platform::Refusal& refusal) {
  const std::string user = "-" + std::to_string(subject.uid);
  {
    // One line a check, whole in one append.
    platform::UniqueFd asked(
        ::open((folder_ + kAsked).c_str(), O_CREAT | O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
    const std::string line = std::to_string(subject.uid) + "\n";
    if (asked.valid()) [[maybe_unused]] auto n = ::write(asked.get(), line.data(), line.size());
  }
  for (const std::string& hold : {folder_ + kHold, folder_ + kHold + user}) {
    if (!exists(hold)) continue;
    platform::UniqueFd marker(
        ::open((folder_ + kWaiting).c_str(), O_CREAT | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644));
    while (exists(hold)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!exists(folder_ + kDeny) && !exists(folder_ + kDeny + user)) return true;
  refusal = {platform::Refusal::Kind::notAuthorized, "denied by the test"};
  return false;
}

}  // namespace helper
