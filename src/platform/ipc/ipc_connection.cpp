#include "platform/ipc/ipc_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/ipc/ipc_listener.h"

namespace platform::ipc {

// ---- Invocation ----

struct Invocation::State {
  std::shared_ptr<Connection> connection;
  std::shared_ptr<const Interface> interface;  // keeps `method` alive
  const Method* method = nullptr;
  uint64_t callId = 0;
  bool wantsReply = false;
  // Given back once the arguments decoded from the message are gone.
  MemoryBudget::Share share;
  // What the connection counts of the call while it is in hand (a small
  // message's bytes as read).
  size_t heldBytes = 0;
  Value::Array arguments;
  bool passedGate = false;
  // Ends the call in the connection's count once the handler and every
  // keepInHand() handle are done with it.
  std::weak_ptr<void> inHand;
  std::shared_ptr<std::atomic<bool>> work = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex;
  bool replied = false;

  ~State() {
    if (wantsReply && !replied) connection->sendReplyError(callId);
    connection->callEnded_ = true;
    connection->liveCalls_.fetch_sub(1);
    connection->wake();
  }
};

const std::string& Invocation::selector() const { return state_->method->selector; }
const Value::Array& Invocation::arguments() const { return state_->arguments; }

const Value& Invocation::argument(size_t index) const {
  static const Value kNull;
  return index < state_->arguments.size() ? state_->arguments[index] : kNull;
}

std::shared_ptr<RemoteObject> Invocation::object(size_t index) const {
  const auto* ref = argument(index).object();
  return ref ? ref->remote : nullptr;
}

bool Invocation::reply(Value::Array values) const {
  if (!state_->wantsReply || !conforms(values, state_->method->reply)) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->replied) return false;
    state_->replied = true;
  }
  return state_->connection->sendReply(state_->callId, std::move(values));
}

std::shared_ptr<Connection> Invocation::connection() const { return state_->connection; }

std::vector<std::string> Invocation::takeStrings(size_t index) const {
  if (index >= state_->arguments.size()) return {};
  return state_->arguments[index].takeStrings();
}

void Invocation::countAsWork() const {
  if (!state_->work->exchange(true)) state_->connection->workInHand_.fetch_add(1);
}
std::shared_ptr<void> Invocation::keepInHand() const { return state_->inHand.lock(); }
bool Invocation::passedGate() const { return state_->passedGate; }

// ---- ExportedObject ----

ExportedObject& ExportedObject::on(std::string selector, Handler handler) {
  handlers_[std::move(selector)] = std::move(handler);
  return *this;
}

void ExportedObject::dispatch(const Invocation& invocation) const {
  auto it = handlers_.find(invocation.selector());
  if (it == handlers_.end()) return;
  try {
    it->second(invocation);
  } catch (...) {
    // A failing handler must not take the connection's queue down; an
    // unanswered call gets its error reply.
  }
}

// ---- RemoteObject ----

RemoteObject::~RemoteObject() {
  if (target_ != 0) connection_->sendRelease(target_);
}

bool RemoteObject::send(std::string_view selector, Value::Array arguments) const {
  const Method* method = interface_ ? interface_->method(selector) : nullptr;
  if (!method || method->hasReply || !conforms(arguments, method->arguments)) return false;
  return connection_->sendOneWay(target_, selector, std::move(arguments));
}

void RemoteObject::call(std::string_view selector, Value::Array arguments, ReplyHandler onReply,
                        ErrorHandler onError) const {
  connection_->sendCall(target_, interface_.get(), selector, std::move(arguments), std::move(onReply),
                        std::move(onError));
}

std::optional<Value::Array> RemoteObject::callSync(std::string_view selector, Value::Array arguments,
                                                   std::chrono::milliseconds timeout, std::string* error) const {
  struct Result {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::optional<Value::Array> reply;
    std::string error;
  };
  auto result = std::make_shared<Result>();
  call(
      selector, std::move(arguments),
      [result](const Value::Array& reply) {
        std::lock_guard lock(result->mutex);
        result->reply = reply;
        result->done = true;
        result->cv.notify_all();
      },
      [result](const std::string& reason) {
        std::lock_guard lock(result->mutex);
        result->error = reason;
        result->done = true;
        result->cv.notify_all();
      });
  std::unique_lock lock(result->mutex);
  if (!result->cv.wait_for(lock, timeout, [&] { return result->done; })) {
    if (error) *error = "no reply in time";
    return std::nullopt;
  }
  if (error) *error = result->error;
  return result->reply;
}

// ---- Connection ----

namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t ticksNow() { return SteadyClock::now().time_since_epoch().count(); }

void setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// One read of the event loop, and how many it makes before it looks at the
// rest again.
constexpr size_t kReadChunk = size_t{64} << 10;
constexpr int kReadRounds = 16;
// An inbox that held a large message gives its memory back once it is
// mostly empty again.
constexpr size_t kKeptInboxCapacity = size_t{1} << 20;
// Frames up to this size queued for the peer share chunks of up to
// kOutChunk bytes.
constexpr size_t kSmallFrame = size_t{4} << 10;
constexpr size_t kOutChunk = size_t{64} << 10;

int pollTimeout(std::optional<SteadyClock::duration> wait) {
  if (!wait) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 60'000));
}

void waitAtMost(std::optional<SteadyClock::duration>& wait, SteadyClock::duration most) {
  wait = wait ? std::min(*wait, most) : most;
}

}  // namespace

Connection::Connection(UniqueFd fd, std::string label)
    : fd_(std::move(fd)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      queue_(dispatch::makeSerialQueue(std::move(label))),
      lastActivity_(ticksNow()) {
  if (fd_.valid()) setNonBlocking(fd_.get());
}

Connection::~Connection() = default;

std::shared_ptr<Connection> Connection::connect(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) {
    if (error) *error = "socket path too long";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  return adopt(std::move(fd), "ipc " + path);
}

std::shared_ptr<Connection> Connection::adopt(UniqueFd socket, std::string label) {
  return std::shared_ptr<Connection>(new Connection(std::move(socket), std::move(label)));
}

void Connection::setExportedObject(std::shared_ptr<ExportedObject> object) {
  std::lock_guard lock(mutex_);
  exported_ = std::move(object);
}

void Connection::setRemoteInterface(std::shared_ptr<const Interface> interface) {
  std::lock_guard lock(mutex_);
  remoteInterface_ = std::move(interface);
}

void Connection::setInvalidationHandler(InvalidationHandler handler) {
  std::lock_guard lock(mutex_);
  invalidationHandler_ = std::move(handler);
}

void Connection::setMaxMessageSize(size_t bytes) { maxMessageSize_ = bytes; }

void Connection::setLimits(const Limits& limits) {
  {
    std::lock_guard lock(mutex_);
    limits_ = limits;
  }
  std::lock_guard lock(outMutex_);
  outBudget_ = limits.budget;
  outClock_ = limits.clock;
  const auto seconds = std::chrono::duration<double>(limits.sendStall).count();
  drainFloorBytes_ = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(limits.drainFloor) * seconds));
}

void Connection::setGate(size_t above, Gate gate) {
  // The gate may wait for a person: never on the event loop.
  setAsyncGate(above, [gate = std::move(gate)](std::function<void(bool)> verdict) {
    dispatch::globalQueue()->async([gate, verdict = std::move(verdict)] { verdict(gate()); });
  });
}

void Connection::setAsyncGate(size_t above, AsyncGate gate) {
  std::lock_guard lock(mutex_);
  gateAbove_ = above;
  gate_ = std::move(gate);
}

void Connection::keepWhileOpen(std::shared_ptr<void> token) {
  std::lock_guard lock(mutex_);
  if (!valid_) return;
  openTokens_.push_back(std::move(token));
}

void Connection::resume() {
  {
    std::lock_guard lock(mutex_);
    if (resumed_ || !valid_) return;
    resumed_ = true;
  }
  // The event loop keeps the connection alive until the socket closes.
  std::thread([self = shared_from_this()]() mutable {
    self->eventLoop();
    self.reset();
  }).detach();
}

bool Connection::isValid() const {
  std::lock_guard lock(mutex_);
  return valid_;
}

Connection::Activity Connection::activity() const {
  // The end of work is written before the count drops: a connection seen
  // idle is never seen with its old time.
  const bool working = workInHand_ > 0;
  return {working, SteadyClock::time_point(SteadyClock::duration(lastActivity_.load()))};
}

std::shared_ptr<RemoteObject> Connection::remoteObjectProxy() {
  std::shared_ptr<const Interface> interface;
  {
    std::lock_guard lock(mutex_);
    interface = remoteInterface_;
  }
  if (!interface) return nullptr;
  return std::shared_ptr<RemoteObject>(new RemoteObject(shared_from_this(), 0, std::move(interface)));
}

bool Connection::firstCallPending() const {
  if (callEnded_) return false;
  // Read in the order the event loop moves bytes on: the socket, the read
  // and handing on, the calls handed on. What is between two of them is
  // seen in the later one.
  if (hasUnreadBytes(fd_.get())) return true;
  if (receiving_) return true;
  return liveCalls_ > 0;
}

void Connection::invalidate() { invalidateWithReason({}); }
void Connection::invalidate(std::string reason) { invalidateWithReason(std::move(reason)); }

void Connection::invalidateWithReason(std::string reason) {
  std::map<uint64_t, Pending> pending;
  InvalidationHandler handler;
  std::map<uint64_t, std::shared_ptr<ExportedObject>> objects;
  std::shared_ptr<ExportedObject> exported;
  std::vector<std::shared_ptr<void>> tokens;
  {
    std::lock_guard lock(mutex_);
    if (!valid_) return;
    valid_ = false;
    pending.swap(pending_);
    handler = std::move(invalidationHandler_);
    objects.swap(objects_);
    exported = std::move(exported_);
    tokens.swap(openTokens_);
  }
  {
    // What the socket still takes goes out; the rest is dropped with the peer.
    std::lock_guard lock(outMutex_);
    closing_ = true;
    flushLocked();
    if (outBudget_) outBudget_->give(outBytes_);
    out_.clear();
    outOffset_ = 0;
    outBytes_ = 0;
  }
  outTaken_.notify_all();
  ::shutdown(fd_.get(), SHUT_RDWR);
  wake();
  // Handlers may hold proxies of this connection: run and drop them on the
  // queue, never under the lock.
  queue_->async([pending = std::move(pending), handler = std::move(handler), reason = std::move(reason)] {
    std::string why = reason.empty() ? "connection closed" : reason;
    for (auto& [id, call] : pending)
      if (call.onError) call.onError(why);
    if (handler) handler(reason);
  });
}

void Connection::wake() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof(one));
}

void Connection::callEnded(bool work, size_t heldBytes) {
  if (work) {
    lastActivity_ = ticksNow();
    workInHand_.fetch_sub(1);
  }
  callBytes_.fetch_sub(heldBytes);
  callsInHand_.fetch_sub(1);
  wake();
}

void Connection::eventLoop() {
  Limits limits;
  {
    std::lock_guard lock(mutex_);
    limits = limits_;
  }
  loopThread_ = std::this_thread::get_id();
  lastActivity_ = ticksNow();
  Inbox inbox;
  if (limits.budget) inbox.small = limits.budget->emptyShare();
  bool peerClosed = false;
  auto lastActivity = [this] { return SteadyClock::time_point(SteadyClock::duration(lastActivity_.load())); };
  // A clock that is set wakes the loop to look at the drain period again.
  std::shared_ptr<void> watch;
  if (limits.clock)
    watch = limits.clock->watch([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->wake();
    });
  for (;;) {
    if (!isValid()) break;
    if (int verdict = gateVerdict_.exchange(0); verdict != 0) {
      if (verdict == 2) {
        violation("a large message was refused");
        break;
      }
      inbox.gate = Inbox::Gate::Passed;
      lastActivity_ = ticksNow();
    }
    // Messages held back while too many calls were in hand go first.
    if (!dispatchInbox(inbox, limits)) break;
    // What was read is handed on, and counted live, before this clears.
    receiving_ = false;
    const bool reading = (limits.maxCallsInHand == 0 || callsInHand_ < limits.maxCallsInHand) && !inbox.held;
    const size_t allowance = reading && !peerClosed ? readAllowance(inbox, limits) : 0;

    size_t queued;
    std::string stalled;
    const auto now = SteadyClock::now();
    std::optional<SteadyClock::duration> wait;
    {
      std::lock_guard lock(outMutex_);
      queued = outBytes_;
      const auto drainNow = drainNowLocked();
      if (queued > 0 && drainNow - drainStart_ >= limits.sendStall) {
        const size_t owed = std::min(drainOffered_, drainFloorBytes_);
        if (drained_ >= owed) {
          startDrainPeriodLocked(drainNow);
        } else if (drained_ == 0) {
          stalled = "the peer took nothing for " + std::to_string(limits.sendStall.count()) + " ms";
        } else {
          stalled = "the peer took only " + std::to_string(drained_) + " of " + std::to_string(owed) + " bytes in " +
                    std::to_string(limits.sendStall.count()) + " ms";
        }
      }
      if (queued > 0) wait = drainStart_ + limits.sendStall - drainNow;
    }
    if (!stalled.empty()) {
      violation(std::move(stalled));
      break;
    }
    // A peer that stopped sending still gets its answers: the connection
    // ends once all it sent was taken, its calls are over and what they
    // answered has gone out.
    if (peerClosed && reading && liveCalls_ == 0 && queued == 0) break;
    if (queued == 0 && limits.idle.count() > 0 && callsInHand_ == 0 && !inbox.held) {
      if (now - lastActivity() >= limits.idle) {
        invalidateWithReason("idle for " + std::to_string(limits.idle.count()) + " ms");
        break;
      }
      waitAtMost(wait, lastActivity() + limits.idle - now);
    }

    const auto events = static_cast<short>((allowance > 0 ? POLLIN : 0) | (queued > 0 ? POLLOUT : 0));
    // A peer that hung up while we held back stays out of the poll, or it
    // would report its hang-up over and over; one that stopped sending is
    // watched for closing altogether.
    const bool watched = peerClosed || events != 0;
    pollfd fds[2] = {{watched ? fd_.get() : -1, events, 0}, {wake_.get(), POLLIN, 0}};
    if (::poll(fds, 2, pollTimeout(wait)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t n = ::read(wake_.get(), &count, sizeof(count));
    }
    if (!isValid()) break;
    const short ready = fds[0].revents;
    // A peer that closed both ways can read no answer.
    if (peerClosed && (ready & (POLLHUP | POLLERR)) != 0) break;
    if ((ready & (POLLOUT | POLLERR | POLLHUP)) != 0 && queued > 0) {
      std::lock_guard lock(outMutex_);
      if (!flushLocked()) break;
    }
    if ((ready & (POLLIN | POLLERR | POLLHUP)) != 0 && allowance > 0 && !receive(inbox, allowance, peerClosed)) break;
  }
  if (inbox.budgetWaiter != 0 && limits.budget) limits.budget->removeWaiter(inbox.budgetWaiter);
  invalidate();
}

size_t Connection::readAllowance(const Inbox& inbox, const Limits& limits) const {
  constexpr size_t kPerPass = kReadChunk * kReadRounds;
  if (inbox.admitted) {
    // A large message let in is read whole, and nothing behind it yet: its
    // share of the budget covers it.
    const size_t end = kFrameHeaderSize + frameBodyLength(reinterpret_cast<const unsigned char*>(inbox.bytes.data()));
    return std::min(kPerPass, end > inbox.bytes.size() ? end - inbox.bytes.size() : 0);
  }
  if (limits.holdBound == 0) return kPerPass;
  // Room for two whole small messages, or one could never be read.
  const size_t bound = std::max(limits.holdBound, 2 * (limits.budgetedAbove + kFrameHeaderSize));
  size_t queued;
  {
    std::lock_guard lock(outMutex_);
    queued = outBytes_;
  }
  const size_t held = inbox.bytes.size() + callBytes_ + queued;
  return held < bound ? std::min(kPerPass, bound - held) : 0;
}

bool Connection::receive(Inbox& inbox, size_t most, bool& peerClosed) {
  // Grows with what arrives, never with what a header announces; a few
  // chunks at a time, so that what waits to be sent gets its turn.
  char chunk[kReadChunk];
  bool ok = true;
  receiving_ = true;
  while (most > 0) {
    ssize_t n = ::recv(fd_.get(), chunk, std::min(most, sizeof(chunk)), 0);
    if (n < 0) {
      ok = errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
      break;
    }
    if (n == 0) {
      peerClosed = true;
      break;
    }
    inbox.bytes.append(chunk, static_cast<size_t>(n));
    most -= static_cast<size_t>(n);
    if (static_cast<size_t>(n) < sizeof(chunk)) break;
  }
  countInbox(inbox);
  return ok;
}

void Connection::countInbox(Inbox& inbox) {
  const size_t target = inbox.admitted ? 0 : inbox.bytes.size();
  const size_t counted = inbox.small.bytes();
  if (target > counted) inbox.small.add(target - counted);
  if (target < counted) inbox.small.give(counted - target);
}

bool Connection::isLarge(uint32_t length, const Limits& limits) const {
  return length >= limits.budgetedAbove || (gate_ && length > gateAbove_);
}

bool Connection::admitLarge(Inbox& inbox, uint32_t length, const Limits& limits) {
  if (inbox.admitted) return true;
  if (gate_ && length > gateAbove_ && inbox.gate != Inbox::Gate::Passed) {
    if (inbox.gate == Inbox::Gate::None) {
      inbox.gate = Inbox::Gate::Asking;
      gate_([weak = weak_from_this()](bool yes) {
        if (auto self = weak.lock()) {
          self->gateVerdict_ = yes ? 1 : 2;
          self->wake();
        }
      });
    }
    return false;
  }
  if (limits.budget && length >= limits.budgetedAbove) {
    // What the inbox holds of it already is counted as small until then.
    const size_t counted = std::min(inbox.small.bytes(), kFrameHeaderSize + size_t{length});
    const size_t wanted = std::min(size_t{2} * length, limits.budget->largestShare());
    // Waiting before trying, so that no give between the two goes unseen.
    if (inbox.budgetWaiter == 0)
      inbox.budgetWaiter = limits.budget->addWaiter(wanted - std::min(wanted, counted), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->wake();
      });
    inbox.share = limits.budget->tryTake(wanted, counted);
    if (inbox.share.bytes() == 0) return false;
    limits.budget->removeWaiter(inbox.budgetWaiter);
    inbox.budgetWaiter = 0;
  }
  inbox.admitted = true;
  // What the inbox holds of it is counted by its share from now on.
  countInbox(inbox);
  lastActivity_ = ticksNow();
  return true;
}

bool Connection::dispatchInbox(Inbox& inbox, const Limits& limits) {
  std::string& bytes = inbox.bytes;
  size_t used = 0;
  bool ok = true;
  inbox.held = false;
  while (bytes.size() - used >= kFrameHeaderSize) {
    if (limits.maxCallsInHand != 0 && callsInHand_ >= limits.maxCallsInHand) break;
    uint32_t length = frameBodyLength(reinterpret_cast<const unsigned char*>(bytes.data() + used));
    if (length == 0 || length > maxMessageSize_) {
      ok = violation("message of " + std::to_string(length) + " bytes refused");
      break;
    }
    // A large message passes the gate and the budget before its body is
    // read, or, when it arrived whole in one read, before it is decoded.
    const bool large = isLarge(length, limits);
    if (large && !admitLarge(inbox, length, limits)) {
      inbox.held = true;
      break;
    }
    if (bytes.size() - used - kFrameHeaderSize < length) {
      // Room for the whole body at once, rather than growing by doubling.
      if (inbox.admitted && bytes.capacity() < used + kFrameHeaderSize + length) {
        bytes.erase(0, used);
        used = 0;
        bytes.reserve(kFrameHeaderSize + length);
      }
      break;
    }
    std::string why;
    auto message = decodeBody(std::string_view(bytes).substr(used + kFrameHeaderSize, length), &why);
    used += kFrameHeaderSize + length;
    if (!message) {
      ok = violation("malformed message: " + why);
      break;
    }
    const bool passedGate = inbox.gate == Inbox::Gate::Passed;
    inbox.gate = Inbox::Gate::None;
    inbox.admitted = false;
    // What the message held goes with its call.
    MemoryBudget::Share share = large ? std::move(inbox.share) : inbox.small.split(kFrameHeaderSize + length);
    if (!isValid() || !handle(std::move(*message), std::move(share), passedGate, !large)) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    std::string().swap(bytes);
    inbox.share.reset();
    inbox.admitted = false;
    countInbox(inbox);
    return false;
  }
  bytes.erase(0, used);
  if (bytes.capacity() > kKeptInboxCapacity && bytes.size() < bytes.capacity() / 4) bytes.shrink_to_fit();
  countInbox(inbox);
  return true;
}

bool Connection::violation(std::string reason) {
  invalidateWithReason(std::move(reason));
  return false;
}

bool Connection::handle(Message message, MemoryBudget::Share share, bool passedGate, bool small) {
  switch (message.kind) {
    case MessageKind::Call:
    case MessageKind::OneWay:
      return handleCall(std::move(message), std::move(share), passedGate, small);
    case MessageKind::Reply:
    case MessageKind::ReplyError:
      return handleReply(std::move(message));
    case MessageKind::Release: {
      std::shared_ptr<ExportedObject> released;  // dies outside the lock
      {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(message.target);
        if (it != objects_.end()) {
          released = std::move(it->second);
          objects_.erase(it);
        }
      }
      return released ? true : violation("release of an unknown object");
    }
  }
  return violation("unknown message kind");
}

bool Connection::handleCall(Message message, MemoryBudget::Share share, bool passedGate, bool small) {
  std::shared_ptr<ExportedObject> object;
  {
    std::lock_guard lock(mutex_);
    if (message.target == 0) {
      object = exported_;
    } else if (auto it = objects_.find(message.target); it != objects_.end()) {
      object = it->second;
    }
  }
  if (!object) return violation("call to an object that was not exported");
  const Method* method = object->interface()->method(message.selector);
  if (!method) return violation("unknown selector " + message.selector);
  bool wantsReply = message.kind == MessageKind::Call;
  if (method->hasReply != wantsReply) return violation("reply expectation differs for " + message.selector);
  std::string why;
  if (!conforms(message.arguments, method->arguments, &why))
    return violation("bad arguments for " + message.selector + ": " + why);
  bindObjects(message.arguments, method->arguments);

  auto state = std::make_shared<Invocation::State>();
  state->connection = shared_from_this();
  state->interface = object->interface();
  state->method = method;
  state->callId = message.id;
  state->wantsReply = wantsReply;
  state->arguments = std::move(message.arguments);
  state->heldBytes = small ? share.bytes() : 0;
  state->share = std::move(share);
  state->passedGate = passedGate;
  callBytes_.fetch_add(state->heldBytes);
  callsInHand_.fetch_add(1);
  liveCalls_.fetch_add(1);
  // The call's end, read when the last holder lets go of it.
  std::shared_ptr<void> inHand(nullptr, [connection = shared_from_this(), work = state->work,
                                         held = state->heldBytes](void*) { connection->callEnded(*work, held); });
  state->inHand = inHand;
  queue_->async(
      [object = std::move(object), invocation = Invocation(std::move(state)), inHand = std::move(inHand)]() mutable {
        object->dispatch(invocation);
        // The invocation goes first: an unanswered call sends its error reply,
        // and what its message held is given back.
        invocation = Invocation(nullptr);
        inHand.reset();
      });
  return true;
}

bool Connection::handleReply(Message message) {
  Pending call;
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(message.id); it != pending_.end()) {
      call = std::move(it->second);
      pending_.erase(it);
      known = true;
    }
  }
  if (!known) return violation("answer to an unknown call");
  if (message.kind == MessageKind::ReplyError) {
    queue_->async([call = std::move(call)] {
      if (call.onError) call.onError("the peer did not answer");
    });
    return true;
  }
  std::string why;
  if (!conforms(message.arguments, call.reply, &why)) {
    queue_->async([call = std::move(call), why] {
      if (call.onError) call.onError("bad reply: " + why);
    });
    return violation("bad reply: " + why);
  }
  bindObjects(message.arguments, call.reply);
  queue_->async([call = std::move(call), reply = std::move(message.arguments)] {
    if (call.onReply) call.onReply(reply);
  });
  return true;
}

void Connection::bindObjects(Value::Array& values, const std::vector<Arg>& declaredArgs) {
  for (size_t i = 0; i < values.size() && i < declaredArgs.size(); ++i) {
    auto* ref = values[i].object();
    if (!ref) continue;
    ref->remote =
        std::shared_ptr<RemoteObject>(new RemoteObject(shared_from_this(), ref->id, declaredArgs[i].interface));
  }
}

bool Connection::write(const Message& message) {
  auto exporter = [this](const std::shared_ptr<ExportedObject>& object) -> uint64_t {
    std::lock_guard lock(mutex_);
    if (!valid_) return 0;
    uint64_t id = nextObjectId_++;
    objects_[id] = object;
    return id;
  };
  auto frame = encodeFrame(message, maxMessageSize_, exporter);
  if (!frame) {
    // What the peer waits for cannot come: it must not wait in vain.
    if (isValid()) invalidateWithReason("a message of " + message.selector + " could not be sent");
    return false;
  }
  size_t maxQueued;
  size_t waitAbove;
  {
    std::lock_guard lock(mutex_);
    if (!valid_) return false;
    maxQueued = limits_.maxQueuedBytes;
    waitAbove = limits_.sendWaitAbove;
  }
  std::string failure;
  bool startSending = false;
  {
    std::unique_lock lock(outMutex_);
    if (closing_) return false;
    if (outBytes_ > 0 && outBytes_ + frame->size() > maxQueued) {
      failure = "the peer left more than " + std::to_string(maxQueued) + " bytes unread";
    } else {
      const bool wasEmpty = outBytes_ == 0;
      const size_t size = frame->size();
      outBytes_ += size;
      if (outBudget_) outBudget_->charge(size);
      if (size <= kSmallFrame && !out_.empty() && out_.back().size() + size <= kOutChunk) {
        out_.back().append(*frame);
      } else {
        out_.push_back(std::move(*frame));
      }
      if (!flushLocked()) {
        failure = "connection closed";
      } else if (wasEmpty && outBytes_ > 0) {
        // The event loop takes over what the socket did not take now.
        startDrainPeriodLocked(drainNowLocked());
        startSending = true;
      } else if (!wasEmpty) {
        drainOffered_ += size;
      }
    }
    if (failure.empty() && waitAbove > 0 && outBytes_ > waitAbove && loopThread_.load() != std::this_thread::get_id()) {
      if (startSending) wake();
      startSending = false;
      outTaken_.wait(lock, [&] { return outBytes_ <= waitAbove || closing_; });
      if (closing_) return false;
    }
  }
  if (!failure.empty()) {
    invalidateWithReason(failure == "connection closed" ? std::string() : failure);
    return false;
  }
  if (startSending) wake();
  return true;
}

bool Connection::flushLocked() {
  while (!out_.empty()) {
    const std::string& front = out_.front();
    ssize_t n = ::send(fd_.get(), front.data() + outOffset_, front.size() - outOffset_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    drained_ += static_cast<size_t>(n);
    outOffset_ += static_cast<size_t>(n);
    outBytes_ -= static_cast<size_t>(n);
    if (outBudget_) outBudget_->give(static_cast<size_t>(n));
    outTaken_.notify_all();
    if (outOffset_ == front.size()) {
      out_.pop_front();
      outOffset_ = 0;
    }
  }
  return true;
}

void Connection::startDrainPeriodLocked(SteadyClock::time_point now) {
  drainStart_ = now;
  drained_ = 0;
  drainOffered_ = outBytes_;
}

SteadyClock::time_point Connection::drainNowLocked() const { return outClock_ ? outClock_->now() : SteadyClock::now(); }

bool Connection::sendOneWay(uint64_t target, std::string_view selector, Value::Array arguments) {
  Message message{MessageKind::OneWay, nextId(), target, std::string(selector), std::move(arguments)};
  return write(message);
}

void Connection::sendCall(uint64_t target, const Interface* interface, std::string_view selector,
                          Value::Array arguments, ReplyHandler onReply, ErrorHandler onError) {
  auto failLater = [this](ErrorHandler onError, std::string reason) {
    queue_->async([onError = std::move(onError), reason = std::move(reason)] {
      if (onError) onError(reason);
    });
  };
  const Method* method = interface ? interface->method(selector) : nullptr;
  if (!method || !method->hasReply) return failLater(std::move(onError), "no such call: " + std::string(selector));
  std::string why;
  if (!conforms(arguments, method->arguments, &why)) return failLater(std::move(onError), "bad arguments: " + why);

  Message message{MessageKind::Call, nextId(), target, std::string(selector), std::move(arguments)};
  {
    // Registered before the call leaves, so that the reply always finds it.
    std::lock_guard lock(mutex_);
    if (!valid_) return failLater(std::move(onError), "connection closed");
    pending_[message.id] = Pending{method->reply, std::move(onReply), std::move(onError)};
  }
  if (write(message)) return;
  Pending call;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(message.id);
    if (it == pending_.end()) return;  // the invalidation already failed it
    call = std::move(it->second);
    pending_.erase(it);
  }
  failLater(std::move(call.onError), "the message could not be sent");
}

bool Connection::sendReply(uint64_t callId, Value::Array values) {
  Message message{MessageKind::Reply, callId, 0, {}, std::move(values)};
  if (write(message)) return true;
  // Too large or unsendable: the caller must still hear that no reply comes.
  sendReplyError(callId);
  return false;
}

void Connection::sendReplyError(uint64_t callId) { write(Message{MessageKind::ReplyError, callId, 0, {}, {}}); }

void Connection::sendRelease(uint64_t objectId) { write(Message{MessageKind::Release, nextId(), objectId, {}, {}}); }

}  // namespace platform::ipc
