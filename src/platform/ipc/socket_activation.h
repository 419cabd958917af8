#pragma once
// The listening socket of an on-demand service: handed over by the service
// manager (socket activation), or bound by the service itself when it was
// started without one.
#include <string>

#include "platform/core/unique_fd.h"

namespace platform {

// The listening Unix stream socket the service manager passed to this
// process, or an invalid descriptor when there is none. Clears the hand-over
// variables from the environment, so call it once, early, before any thread
// starts.
platform::UniqueFd takeActivatedSocket();

// Binds a listening socket at `path` inside a folder that only its owner may
// change: the folder is created with mode 0755 when missing, and refused when
// it is a link, belongs to another user, or is writable by group or others. A
// stale socket at `path` is replaced; anything else there is left alone and
// refused. The socket is open to every local user (0666): who is served is
// decided by the peer check of each connection, not by the file mode.
platform::UniqueFd bindListeningSocket(const std::string& path, std::string* error = nullptr);

}  // namespace platform
