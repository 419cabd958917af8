#pragma once
// Accepts connections on a listening Unix-domain socket: the stand-in for an
// XPC listener.
//
// The delegate decides about every new connection on the listener's own
// thread, before any message of it is read: to take it, it configures the
// connection (exported object, handlers), resumes it and answers true; an
// answer of false closes it. Accepted connections keep themselves alive (see
// Connection), so the listener holds none of them.
//
// Life: created over a socket that is already listening, resume()d once,
// invalidate()d (or destroyed) to stop accepting; connections already taken
// carry on. With a cap on open connections, a peer beyond it waits in the
// socket's backlog until a taken connection closes. With a cap per user, a
// user's connection beyond it is accepted but waits, holding no place, until
// one of that user's own closes: one user's peers can fill no more than their
// share, and never keep another user's waiting behind them.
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
  // Set before resume(): at most `count` open connections per user (0: no
  // cap), and at most `waiting` more of one user waiting for one of them;
  // a connection beyond both is closed at once.
  void setMaxConnectionsPerUser(size_t count, size_t waiting);
  void resume();
  void invalidate();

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
