#pragma once
// Accepts connections on a listening Unix-domain socket: the stand-in for an
// XPC listener.
//
// The delegate decides about every new connection on a global queue (several
// may be decided at once), before any message of it is read: to take it, it
// configures the connection (exported object, handlers), resumes it and
// answers true; an answer of false closes it. A peer that hung up before
// sending anything is closed without asking. Accepted connections keep
// themselves alive (see Connection), so the listener holds none of them.
//
// Life: created over a socket that is already listening, resume()d once,
// invalidate()d (or destroyed) to stop accepting; connections already taken
// carry on.
//
// Places: with a cap on open connections (places) and a share per user, a
// new connection is taken when there is a free place and its user holds less
// than its share; otherwise it waits, accepted but holding nothing, and the
// next free place goes to the waiting user that holds least. One user's peers
// thus fill no more than their share. When every place is taken and a user
// that holds nothing waits, the connection that has done least for longest
// (no work in hand, the oldest end of work) of the user holding the most
// places gives up its place: no peers of other users, whatever they do, keep
// that user out. A user's share counts its open connections and the work
// still done for them after they closed (Connection::holdTokens()). The
// accepting thread runs ahead of the connections' work where the process may
// raise its priority (root), so that a flood of peers cannot leave every
// other client waiting in the backlog, whose order no share can change.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_connection.h"

namespace platform::ipc {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  using Delegate = std::function<bool(const std::shared_ptr<Connection>& connection)>;

  static std::shared_ptr<Listener> create(UniqueFd listeningSocket, Delegate shouldAcceptNewConnection);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Set before resume(); 0 (the default) means no cap.
  void setMaxConnections(size_t count);
  // Set before resume(): a share of `count` per user (0: no cap), and at
  // most `waiting` more of one user waiting for a place; a connection beyond
  // both is closed at once.
  void setMaxConnectionsPerUser(size_t count, size_t waiting);
  void resume();
  void invalidate();

  // Stops accepting: new peers stay in the socket's backlog (for a process
  // started after this one). Every connection that waits for a place is
  // taken now, whatever the caps, so that none is closed unheard. Returns
  // how many waited.
  size_t stopAccepting();

  // The path of the socket it listens on: what a client connects to.
  std::string endpoint() const;

 private:
  struct Core;
  explicit Listener(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

// The filesystem path a Unix-domain socket is bound to; empty for an unnamed
// or abstract socket.
std::string localSocketPath(int socket);

}  // namespace platform::ipc
