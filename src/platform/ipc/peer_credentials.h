#pragma once
// Who is on the other end of a local socket: the check that stands in for a
// code-signature requirement on connecting clients.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct PeerProcess {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  // Clock ticks after boot at which the process started: with the pid, it
  // names the process without the risk of a reused pid.
  uint64_t startTime = 0;
};

// The process on the other end of a connected Unix socket, when it is a
// running instance of the executable at `authorizedPath`: it must run that
// very file (same device and inode), the file must be a regular file owned by
// root and writable by nobody else, and the process must still be the same
// live process once all of this was checked (it is held through a pidfd, taken
// from the socket itself where the kernel offers one). Nothing otherwise, with
// `reason` saying why.
std::optional<PeerProcess> verifyPeerExecutable(int socket, const std::string& authorizedPath,
                                                std::string* reason = nullptr);

// The start time of a process; nothing when it is gone.
std::optional<uint64_t> processStartTime(pid_t pid);

}  // namespace platform
