#pragma once
// A connection between two processes over a Unix-domain stream socket: the
// stand-in for an XPC connection.
//
// Each side may export one object (its interface and handlers) and call the
// peer's through a RemoteObject proxy: one-way messages, or calls whose reply
// comes back later. An ExportedObject passed as an argument reaches the peer as
// a proxy whose calls travel back over the same connection (a request's
// progress receiver, for example).
//
// Life: made by connect() (client) or by a Listener (server), configured, then
// resume()d, which starts its reader thread. From then on the connection keeps
// itself alive until it is invalidated: by invalidate(), by the peer closing,
// or by a malformed message, which closes this connection and nothing else.
// Every incoming call, reply and the invalidation handler run one at a time,
// in arrival order, on the connection's own serial queue. Sends may come from
// any thread.
//
//   auto c = Connection::connect(path);
//   c->setRemoteInterface(helperInterface());
//   c->resume();
//   auto reply = c->remoteObjectProxy()->callSync("getVersionWithReply:", {}, 5s);
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_interface.h"
#include "platform/ipc/ipc_message.h"

namespace platform::ipc {

class Connection;
using UniqueFd = platform::UniqueFd;

// One incoming call as its handler sees it. Copies share one reply: a handler
// may keep a copy and answer later. A call that expects a reply and whose
// copies are all gone unanswered gets an error reply, so the caller never
// waits for nothing.
class Invocation {
 public:
  const std::string& selector() const;
  const Value::Array& arguments() const;
  const Value& argument(size_t index) const;
  std::string string(size_t index) const { return argument(index).string(); }
  int64_t int64(size_t index) const { return argument(index).int64(); }
  bool boolean(size_t index) const { return argument(index).boolean(); }
  std::vector<std::string> strings(size_t index) const { return argument(index).strings(); }
  // The proxy of an object argument; null when the caller passed null.
  std::shared_ptr<RemoteObject> object(size_t index) const;

  // Answers a call that expects a reply. False when the values do not match
  // the declared reply, when the call expects none, or when it was answered.
  bool reply(Value::Array values) const;

  std::shared_ptr<Connection> connection() const;

 private:
  friend class Connection;
  struct State;
  explicit Invocation(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// An object of ours that the peer may call: an interface and a handler for
// each selector it serves. Set every handler before the object is exported;
// a selector without a handler is ignored (a call to it gets an error reply).
class ExportedObject {
 public:
  using Handler = std::function<void(const Invocation&)>;

  explicit ExportedObject(std::shared_ptr<const Interface> interface) : interface_(std::move(interface)) {}
  ExportedObject& on(std::string selector, Handler handler);

  const std::shared_ptr<const Interface>& interface() const { return interface_; }
  void dispatch(const Invocation& invocation) const;

 private:
  std::shared_ptr<const Interface> interface_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

using ReplyHandler = std::function<void(const Value::Array& reply)>;
using ErrorHandler = std::function<void(const std::string& reason)>;

// The peer's object: the root object of the connection, or an object the peer
// passed to us. Dropping a proxy of a passed object lets the peer forget it.
class RemoteObject {
 public:
  ~RemoteObject();
  RemoteObject(const RemoteObject&) = delete;
  RemoteObject& operator=(const RemoteObject&) = delete;

  const std::shared_ptr<const Interface>& interface() const { return interface_; }

  // A one-way message. False when it does not match the interface or the
  // connection cannot carry it.
  bool send(std::string_view selector, Value::Array arguments) const;
  // A call with a reply: exactly one of the two handlers runs, on the
  // connection's queue.
  void call(std::string_view selector, Value::Array arguments, ReplyHandler onReply, ErrorHandler onError) const;
  // Waits for the reply. Never call it from the connection's own queue.
  std::optional<Value::Array> callSync(std::string_view selector, Value::Array arguments,
                                       std::chrono::milliseconds timeout, std::string* error = nullptr) const;

 private:
  friend class Connection;
  RemoteObject(std::shared_ptr<Connection> connection, uint64_t target, std::shared_ptr<const Interface> interface)
      : connection_(std::move(connection)), target_(target), interface_(std::move(interface)) {}

  std::shared_ptr<Connection> connection_;
  uint64_t target_;
  std::shared_ptr<const Interface> interface_;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  static constexpr size_t kDefaultMaxMessageSize = size_t{32} << 20;
  using InvalidationHandler = std::function<void(const std::string& reason)>;

  // Connects to the listening socket at `path`. Null, with `error` set, when
  // nothing listens there.
  static std::shared_ptr<Connection> connect(const std::string& path, std::string* error = nullptr);
  // Takes over a connected stream socket.
  static std::shared_ptr<Connection> adopt(UniqueFd socket, std::string label);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Configuration, before resume().
  void setExportedObject(std::shared_ptr<ExportedObject> object);
  void setRemoteInterface(std::shared_ptr<const Interface> interface);
  // Runs once, on the queue, after every pending call's error handler. The
  // reason is empty when the peer simply closed or invalidate() was called.
  void setInvalidationHandler(InvalidationHandler handler);
  // Largest message body accepted or sent, in bytes.
  void setMaxMessageSize(size_t bytes);

  void resume();
  // Closes the connection; pending calls get their error handlers.
  void invalidate();
  bool isValid() const;

  // Proxy of the peer's exported object; null without a remote interface.
  std::shared_ptr<RemoteObject> remoteObjectProxy();

  // The socket, for checks of the peer's credentials.
  int socket() const { return fd_.get(); }
  const dispatch::QueuePtr& queue() const { return queue_; }

 private:
  friend class RemoteObject;
  friend class Invocation;

  struct Pending {
    std::vector<Arg> reply;
    ReplyHandler onReply;
    ErrorHandler onError;
  };

  Connection(UniqueFd fd, std::string label);

  void readLoop();
  bool readFull(void* buffer, size_t size);
  bool handle(Message message);
  bool handleCall(Message message);
  bool handleReply(Message message);
  // Fails the connection for a protocol violation; always false.
  bool violation(std::string reason);
  void invalidateWithReason(std::string reason);
  // Creates proxies for the object ids among arrived values.
  void bindObjects(Value::Array& values, const std::vector<Arg>& declaredArgs);

  bool sendOneWay(uint64_t target, std::string_view selector, Value::Array arguments);
  void sendCall(uint64_t target, const Interface* interface, std::string_view selector, Value::Array arguments,
                ReplyHandler onReply, ErrorHandler onError);
  bool sendReply(uint64_t callId, Value::Array values);
  void sendReplyError(uint64_t callId);
  void sendRelease(uint64_t objectId);
  bool write(const Message& message);
  uint64_t nextId() { return nextId_.fetch_add(1); }

  UniqueFd fd_;
  dispatch::QueuePtr queue_;
  std::atomic<size_t> maxMessageSize_{kDefaultMaxMessageSize};
  std::atomic<uint64_t> nextId_{1};
  std::mutex writeMutex_;

  mutable std::mutex mutex_;  // guards everything below
  bool resumed_ = false;
  bool valid_ = true;
  std::shared_ptr<ExportedObject> exported_;
  std::shared_ptr<const Interface> remoteInterface_;
  InvalidationHandler invalidationHandler_;
  std::map<uint64_t, Pending> pending_;
  // Our objects that the peer holds proxies of, by the id it knows them by.
  std::map<uint64_t, std::shared_ptr<ExportedObject>> objects_;
  uint64_t nextObjectId_ = 1;
};

}  // namespace platform::ipc
