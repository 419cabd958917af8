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
// resume()d, which starts its event loop on a thread of its own. From then on
// the connection keeps itself alive until it is invalidated: by invalidate(),
// by the peer closing, by a malformed message, or by a peer that breaks its
// Limits; each closes this connection and nothing else. A peer that only
// shuts down its sending side is still answered: the connection closes once
// the calls it sent are over and what waits for it has gone out, or at once
// when it can no longer read either. A message that cannot be sent (larger
// than the connection allows) closes it too, so that the peer learns that
// what it waits for will not come. Every incoming call,
// reply and the invalidation handler run one at a time, in arrival order, on
// the connection's own serial queue. Sends may come from any thread and never
// wait for the peer: a message goes into the connection's outgoing queue,
// which the event loop hands to the socket as the peer takes it.
//
//   auto c = Connection::connect(path);
//   c->setRemoteInterface(helperInterface());
//   c->resume();
//   auto reply = c->remoteObjectProxy()->callSync("getVersionWithReply:", {}, 5s);
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_interface.h"
#include "platform/ipc/ipc_message.h"
#include "platform/ipc/memory_budget.h"

namespace platform::ipc {

class Connection;
using UniqueFd = platform::UniqueFd;

// The time a connection's drain periods are measured in: the steady clock,
// or one a test sets. A clock that is set tells the connections that watch
// it, so that they look at their periods again.
class LimitsClock {
 public:
  virtual ~LimitsClock() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
  // Runs `moved` after each setting of the clock, until the returned handle
  // is dropped; null for a clock that is never set.
  virtual std::shared_ptr<void> watch(std::function<void()> moved) const = 0;
};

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
  // The same strings moved out of the call, which then holds an empty array
  // there: a large list is not held twice.
  std::vector<std::string> takeStrings(size_t index) const;
  // The proxy of an object argument; null when the caller passed null.
  std::shared_ptr<RemoteObject> object(size_t index) const;

  // Answers a call that expects a reply. False when the values do not match
  // the declared reply, when the call expects none, or when it was answered.
  bool reply(Value::Array values) const;

  std::shared_ptr<Connection> connection() const;

  // Marks the call as work done for the peer: from now until it ends the
  // connection counts as working, and its end restarts the connection's
  // idle bound. The ends of other calls do not.
  void countAsWork() const;
  // For a call answered later: it stays in hand (counted against
  // maxCallsInHand, holding off the idle bound, working if marked so) until
  // the returned handle is gone as well as the handler. Drop the handle
  // after the copies of the invocation.
  std::shared_ptr<void> keepInHand() const;
  // Whether the message that brought the call passed the connection's gate
  // for large messages.
  bool passedGate() const;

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

  // What a peer may cost this side before it is dropped.
  struct Limits {
    // Bytes waiting for the peer to read them. A message of any size the
    // connection allows still goes into an empty queue.
    size_t maxQueuedBytes = kDefaultMaxMessageSize;
    // How the peer must take what waits for it. Time is cut into periods of
    // sendStall from when something comes to wait, for as long as something
    // does; in each, the peer must take what it was given to take (what
    // waited at the period's start and what came during it), or at least
    // drainFloor bytes a second (at least one byte), or it is dropped.
    // Taking a little does not start the period again, and a queue kept
    // full counts whole: a peer gets no further than the floor by taking
    // what waited at each period's start.
    std::chrono::milliseconds sendStall = std::chrono::seconds(30);
    size_t drainFloor = 0;
    // Where the periods take their time from; the steady clock when null.
    std::shared_ptr<const LimitsClock> clock;
    // Incoming calls whose handlers have not returned; at this many the
    // connection stops reading until one returns (0: no limit). Only for an
    // exported object whose handlers never wait for a reply from this peer.
    size_t maxCallsInHand = 0;
    // What the connection holds of the peer's small messages and for the
    // peer: bytes read and not yet handled, the calls made of them while
    // they are in hand, and what waits for the peer to read it. At this much
    // it reads nothing more until some is gone, so the peer's sends wait
    // (0: no bound). Never less than twice a small message (budgetedAbove).
    size_t holdBound = 0;
    // Closed once, for this long, no call was in hand, nothing waited to be
    // sent and no large message waited for the gate or the budget (0:
    // never). The bound starts when the connection does and again when a
    // call that counts as work ends, or a large message is let in; messages
    // alone never restart it, so a peer that sends a little now and then is
    // dropped all the same.
    std::chrono::milliseconds idle{0};
    // Shared with other connections: a message body of at least
    // `budgetedAbove` bytes is read only once the budget grants it twice its
    // size (the body, then what is decoded from it; no more than the
    // budget's largest share), held until its call has ended; until then
    // nothing more is read from this peer. Messages waiting for the peer
    // and what the connection holds of small ones count against it as well;
    // small ones never wait for it, as the hold bound keeps them few.
    std::shared_ptr<MemoryBudget> budget;
    size_t budgetedAbove = size_t{64} << 10;
    // Sends from any thread but the connection's own event loop wait while
    // more than this waits for the peer, until it takes some or the
    // connection closes (0: never wait).
    size_t sendWaitAbove = 0;
  };

  // What the connection has done for its peer lately: whether a call that
  // counts as work is in hand, and when the last one ended (or the
  // connection started, or a large message was let in).
  struct Activity {
    bool working = false;
    std::chrono::steady_clock::time_point lastWork;
  };

  // Decides about a message larger than `above` bytes before its body is
  // read: `gate` runs on a global queue (it may block), and a no closes the
  // connection. The call that message brings then tells passedGate().
  using Gate = std::function<bool()>;
  // The same decision given later: `verdict` may be called from any thread,
  // once. It is asked on the connection's event loop and must not block.
  using AsyncGate = std::function<void(std::function<void(bool yes)> verdict)>;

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
  void setLimits(const Limits& limits);
  void setGate(size_t above, Gate gate);
  void setAsyncGate(size_t above, AsyncGate gate);
  // Holds `token` until the connection is invalidated (its owner's count of
  // open connections); dropped at once when it already is.
  void keepWhileOpen(std::shared_ptr<void> token);

  void resume();
  // Closes the connection; pending calls get their error handlers.
  void invalidate();
  // The same, with the reason the invalidation handler is given.
  void invalidate(std::string reason);
  bool isValid() const;
  Activity activity() const;
  // Whether the peer's first call is on its way: its bytes in the socket or
  // being read and handed on, or the call not over. False once a call has
  // ended, and while only part of a message has come: a peer cannot hold
  // this by sending slowly. Lock-free, for an owner deciding under its own
  // lock whether a peer has had its turn.
  bool firstCallPending() const;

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

  // What the event loop holds of the peer's bytes: the start of the next
  // messages, and for a large one at the front, its gate and its share.
  struct Inbox {
    std::string bytes;
    // What `bytes` holds of small messages, counted in the budget; a large
    // message let in is counted by `share` instead.
    MemoryBudget::Share small;
    MemoryBudget::Share share;
    enum class Gate { None, Asking, Passed } gate = Gate::None;
    uint64_t budgetWaiter = 0;  // registered while waiting for the budget
    bool held = false;          // nothing more is read until gate or budget allow
    bool admitted = false;      // the large message at the front was let in
  };

  Connection(UniqueFd fd, std::string label);

  void eventLoop();
  // Takes what the socket holds now, `most` bytes at most; false once the
  // connection must end.
  bool receive(Inbox& inbox, size_t most, bool& peerClosed);
  // How many bytes the event loop may read now.
  size_t readAllowance(const Inbox& inbox, const Limits& limits) const;
  // Counts in the budget what the inbox holds of small messages.
  static void countInbox(Inbox& inbox);
  // Hands whole messages of `inbox` to their handlers while calls may be
  // taken and the gate and the budget let them in.
  bool dispatchInbox(Inbox& inbox, const Limits& limits);
  // Whether a message of `length` bytes goes through the gate or the budget.
  bool isLarge(uint32_t length, const Limits& limits) const;
  // Whether the large message at the front of `inbox` may be read now.
  bool admitLarge(Inbox& inbox, uint32_t length, const Limits& limits);
  bool handle(Message message, MemoryBudget::Share share, bool passedGate, bool small);
  bool handleCall(Message message, MemoryBudget::Share share, bool passedGate, bool small);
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
  // Sends what the socket takes without waiting; false when it failed. Needs outMutex_.
  bool flushLocked();
  void wake();
  // Starts a period in which the peer must take what waits for it. Needs outMutex_.
  void startDrainPeriodLocked(std::chrono::steady_clock::time_point now);
  // The drain periods' time. Needs outMutex_.
  std::chrono::steady_clock::time_point drainNowLocked() const;
  void callEnded(bool work, size_t heldBytes);
  uint64_t nextId() { return nextId_.fetch_add(1); }

  UniqueFd fd_;
  UniqueFd wake_;  // an eventfd: something changed for the event loop
  dispatch::QueuePtr queue_;
  std::atomic<size_t> maxMessageSize_{kDefaultMaxMessageSize};
  std::atomic<uint64_t> nextId_{1};
  std::atomic<size_t> callsInHand_{0};
  // Incoming calls not over yet: in hand, or kept by a handler to answer
  // later. A peer that stopped sending is served until there are none.
  std::atomic<size_t> liveCalls_{0};
  std::atomic<size_t> workInHand_{0};
  // Set from before the event loop reads the socket until what it read was
  // handed on, as far as whole messages go.
  std::atomic<bool> receiving_{false};
  // A call (or one-way message) of the peer has ended.
  std::atomic<bool> callEnded_{false};
  // Bytes of the small calls in hand, as read.
  std::atomic<size_t> callBytes_{0};
  // Steady-clock ticks of the start, or the last end of work or admission
  // of a large message: where the idle bound runs from.
  std::atomic<int64_t> lastActivity_{0};
  // The gate's answer for the message it was asked about: 0 none yet, 1
  // yes, 2 no.
  std::atomic<int> gateVerdict_{0};
  std::atomic<bool> closing_{false};
  std::atomic<std::thread::id> loopThread_{};

  mutable std::mutex outMutex_;       // guards the outgoing queue
  std::condition_variable outTaken_;  // the peer took some, or the connection closed
  // Frames to send; small ones share a chunk, which costs less than a
  // string each.
  std::deque<std::string> out_;
  std::shared_ptr<MemoryBudget> outBudget_;           // what out_ holds is counted there
  std::shared_ptr<const LimitsClock> outClock_;       // the drain periods' time; null: the steady clock
  size_t outOffset_ = 0;                              // bytes of out_.front() already sent
  size_t outBytes_ = 0;                               // bytes still to send
  size_t drainFloorBytes_ = 1;                        // what a period asks of the peer at most
  std::chrono::steady_clock::time_point drainStart_;  // the current period's
  size_t drainOffered_ = 0;                           // what waited at its start or came during it
  size_t drained_ = 0;                                // what the peer took in it

  mutable std::mutex mutex_;  // guards everything below
  bool resumed_ = false;
  bool valid_ = true;
  std::shared_ptr<ExportedObject> exported_;
  std::shared_ptr<const Interface> remoteInterface_;
  InvalidationHandler invalidationHandler_;
  Limits limits_;
  size_t gateAbove_ = 0;
  AsyncGate gate_;
  std::vector<std::shared_ptr<void>> openTokens_;
  std::map<uint64_t, Pending> pending_;
  // Our objects that the peer holds proxies of, by the id it knows them by.
  std::map<uint64_t, std::shared_ptr<ExportedObject>> objects_;
  uint64_t nextObjectId_ = 1;
};

}  // namespace platform::ipc
