#pragma once
// The pieces a per-user service needs: a private folder for its socket, the
// user id of whoever connects, and a way to start the service in the
// background, detached from its starter.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user's that
// no one else may enter; otherwise "/tmp/sweepora-<uid>", created 0700 when
// missing and refused (empty result, with `error`) when it is a link, belongs
// to someone else or is open to others.
std::string userRuntimeDirectory(std::string* error = nullptr);

// The effective user id of the process on the other end of a Unix socket, as
// it was when it connected.
std::optional<uid_t> peerUserId(int socket);

// Starts `executable` with `arguments` (argv[1]...) in a session of its own;
// the caller neither waits for it nor is left with a child to reap. No shell
// is involved. False when it could not be started.
bool spawnDetached(const std::string& executable, const std::vector<std::string>& arguments,
                   std::string* error = nullptr);

// The absolute path of the running executable; empty when unknown.
std::string executablePath();

// Runs `argv` (argv[0] an absolute path, no shell) and waits for it. The exit
// status, or -1 when it could not be run or did not exit normally; its
// standard error is returned in `errorOutput` when given.
int runAndWait(const std::vector<std::string>& argv, std::string* errorOutput = nullptr);

}  // namespace platform
