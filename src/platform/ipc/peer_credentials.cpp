#include "platform/ipc/peer_credentials.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/host/host_read.h"

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace platform {
namespace {

using platform::UniqueFd;

std::optional<PeerProcess> refuse(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return std::nullopt;
}

// A pidfd of the connecting process itself where the kernel can give one
// (no window for a reused pid), else one opened by pid. Through syscall():
// the C library's declarations of the pidfd calls cannot be linked from C++.
UniqueFd peerPidfd(int socket, pid_t pid) {
  int fd = -1;
  socklen_t length = sizeof(fd);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &fd, &length) == 0 && fd >= 0) return UniqueFd(fd);
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

std::string executablePath(pid_t pid) {
  char buffer[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("(unknown)");
}

}  // namespace

std::optional<uint64_t> processStartTime(pid_t pid) {
  auto stat = host::readHostFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat.ok()) return std::nullopt;
  // The command name may hold blanks and parentheses: fields are counted
  // after its closing one. The start time is field 22; the state, field 3,
  // is the first after it.
  auto close = stat.value.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  auto fields = host::words(std::string_view(stat.value).substr(close + 1));
  if (fields.size() < 20) return std::nullopt;
  return host::parseUnsigned(fields[19]);
}

std::optional<PeerProcess> verifyPeerExecutable(int socket, const std::string& authorizedPath, std::string* reason) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials) ||
      credentials.pid <= 0)
    return refuse(reason, "no peer credentials");
  const pid_t pid = credentials.pid;
  UniqueFd pidfd = peerPidfd(socket, pid);
  if (!pidfd.valid()) return refuse(reason, "pid " + std::to_string(pid) + " is gone");

  struct stat running{};
  if (::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &running) != 0)
    return refuse(reason, "pid " + std::to_string(pid) + ": executable cannot be read");

  UniqueFd authorized(::open(authorizedPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat expected{};
  if (!authorized.valid() || ::fstat(authorized.get(), &expected) != 0)
    return refuse(reason, "authorized client " + authorizedPath + " cannot be read");
  if (!S_ISREG(expected.st_mode) || expected.st_uid != 0 || (expected.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return refuse(reason, "authorized client " + authorizedPath + " is not a root-owned, protected file");
  if (running.st_dev != expected.st_dev || running.st_ino != expected.st_ino)
    return refuse(reason, "pid " + std::to_string(pid) + " runs " + executablePath(pid));

  auto startTime = processStartTime(pid);
  // Still the process we checked: a pid reused in between would fail here.
  if (!startTime || ::syscall(SYS_pidfd_send_signal, pidfd.get(), 0, nullptr, 0) != 0)
    return refuse(reason, "pid " + std::to_string(pid) + " ended during the check");
  return PeerProcess{pid, credentials.uid, credentials.gid, *startTime};
}

}  // namespace platform
