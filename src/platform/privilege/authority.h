#pragma once
// Decides whether a process may have privileged work done on its behalf. The
// product asks polkit; tests plug in their own.
//
// authorize() may block for as long as the user takes to answer a password
// prompt, and may be called from several threads at once.
#include <string>

#include "platform/ipc/peer_credentials.h"

namespace platform {

// Why a process was refused: what the client tells its user, and a line for
// the log.
struct Refusal {
  enum class Kind {
    notAuthorized,  // the rules say no, or the password given was wrong
    noAgent,        // a password is needed and no authentication agent runs to ask for it
    dismissed,      // the user closed the password prompt
    unavailable,    // the authority could not be asked, or gave no clear answer
  };
  Kind kind = Kind::unavailable;
  std::string reason;
};

class Authority {
 public:
  virtual ~Authority() = default;
  // True when `subject` may proceed; otherwise false with `refusal` set.
  virtual bool authorize(const PeerProcess& subject, Refusal& refusal) = 0;
};

}  // namespace platform
