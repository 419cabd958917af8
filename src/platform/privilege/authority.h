#pragma once
// Decides whether a process may have privileged work done on its behalf. The
// product asks polkit; tests plug in their own.
//
// authorize() may block for as long as the user takes to answer a password
// prompt, and may be called from several threads at once. authorizeAsync()
// never blocks its caller: a server asks with it so that no thread it shares
// waits on a user typing a password.
#include <functional>
#include <memory>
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

class Authority : public std::enable_shared_from_this<Authority> {
 public:
  // Called once per check with the decision; `refusal` is set when it is no.
  using Answer = std::function<void(bool authorized, Refusal refusal)>;

  virtual ~Authority() = default;
  // True when `subject` may proceed; otherwise false with `refusal` set.
  virtual bool authorize(const PeerProcess& subject, Refusal& refusal) = 0;
  // Starts a check and returns at once; `answer` runs exactly once, never on
  // the caller's stack, on a thread of the authority's own. The authority is
  // kept alive until it has answered, so it must be owned by a shared_ptr.
  // This default runs authorize() on a thread of its own per check; an
  // authority that can ask without holding a thread overrides it.
  virtual void authorizeAsync(const PeerProcess& subject, Answer answer);
};

}  // namespace platform
