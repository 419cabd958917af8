#pragma once
// Decides whether a process may have privileged work done on its behalf. The
// product asks polkit; tests plug in their own.
//
// authorize() may block for as long as the user takes to answer a password
// prompt, and may be called from several threads at once.
#include <string>

#include "platform/ipc/peer_credentials.h"

namespace platform {

class Authority {
 public:
  virtual ~Authority() = default;
  // True when `subject` may proceed; otherwise false with `reason` set.
  virtual bool authorize(const PeerProcess& subject, std::string& reason) = 0;
};

}  // namespace platform
