#pragma once
// Accepts connections on a listening Unix-domain socket: the stand-in for an
// XPC listener. It takes peers in and hands them on; who is served, and
// when, is its owner's to decide.
//
// create(): every peer is adopted as a Connection and offered to the
// delegate on a global queue (several may be decided at once), before any
// message of it is read: to take it, the delegate configures the connection
// (exported object, handlers), resumes it and answers true; false closes it.
// Accepted connections keep themselves alive (see Connection), so the
// listener holds none of them.
//
// sorting(): every peer goes, with its user, to the owner's Arrival on the
// accepting thread, one at a time; the owner keeps its socket, closes it or
// adopts it. The Arrival must be quick and start no thread; what takes
// longer, or may start threads, it hands to post(), which runs tasks in
// order on the listener's own thread.
//
// In both forms a peer that hung up before sending anything is closed
// without a word. The accepting thread runs ahead of the work peers bring
// where the process may raise its priority (root), so that a flood of peers
// cannot leave every other client waiting in the backlog, whose order no
// owner can change. Only that thread is raised: it starts no thread, so
// whatever serves peers runs at the default priority.
//
// Life: created over a socket that is already listening, resume()d once,
// invalidate()d (or destroyed) to stop accepting; connections already taken
// carry on.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_connection.h"

namespace platform::ipc {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  using Delegate = std::function<bool(const std::shared_ptr<Connection>& connection)>;
  using Arrival = std::function<void(UniqueFd client, uid_t user)>;

  static std::shared_ptr<Listener> create(UniqueFd listeningSocket, Delegate shouldAcceptNewConnection);
  static std::shared_ptr<Listener> sorting(UniqueFd listeningSocket, Arrival arrival);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Starts the accepting thread and the listener's own; call it from a
  // thread of the default priority.
  void resume();
  void invalidate();
  // Runs `task` on the listener's own thread, after those posted before.
  void post(std::function<void()> task);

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

// A peer that hung up without sending anything is worth no connection: it
// costs no check, no thread and no place.
bool leftSilently(int socket);
// Whether the peer sent bytes that wait in `socket` unread.
bool hasUnreadBytes(int socket);

}  // namespace platform::ipc
