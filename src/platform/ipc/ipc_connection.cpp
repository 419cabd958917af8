#include "platform/ipc/ipc_connection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace platform::ipc {

// ---- Invocation ----

struct Invocation::State {
  std::shared_ptr<Connection> connection;
  std::shared_ptr<const Interface> interface;  // keeps `method` alive
  const Method* method = nullptr;
  uint64_t callId = 0;
  bool wantsReply = false;
  Value::Array arguments;
  std::mutex mutex;
  bool replied = false;

  ~State() {
    if (wantsReply && !replied) connection->sendReplyError(callId);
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

Connection::Connection(UniqueFd fd, std::string label)
    : fd_(std::move(fd)), queue_(dispatch::makeSerialQueue(std::move(label))) {}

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

void Connection::resume() {
  {
    std::lock_guard lock(mutex_);
    if (resumed_ || !valid_) return;
    resumed_ = true;
  }
  // The reader keeps the connection alive until the socket closes.
  std::thread([self = shared_from_this()]() mutable {
    self->readLoop();
    self.reset();
  }).detach();
}

bool Connection::isValid() const {
  std::lock_guard lock(mutex_);
  return valid_;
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

void Connection::invalidate() { invalidateWithReason({}); }

void Connection::invalidateWithReason(std::string reason) {
  std::map<uint64_t, Pending> pending;
  InvalidationHandler handler;
  std::map<uint64_t, std::shared_ptr<ExportedObject>> objects;
  std::shared_ptr<ExportedObject> exported;
  {
    std::lock_guard lock(mutex_);
    if (!valid_) return;
    valid_ = false;
    pending.swap(pending_);
    handler = std::move(invalidationHandler_);
    objects.swap(objects_);
    exported = std::move(exported_);
  }
  ::shutdown(fd_.get(), SHUT_RDWR);
  // Handlers may hold proxies of this connection: run and drop them on the
  // queue, never under the lock.
  queue_->async([pending = std::move(pending), handler = std::move(handler), reason = std::move(reason)] {
    std::string why = reason.empty() ? "connection closed" : reason;
    for (auto& [id, call] : pending)
      if (call.onError) call.onError(why);
    if (handler) handler(reason);
  });
}

bool Connection::readFull(void* buffer, size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::recv(fd_.get(), p, size, 0);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
  return true;
}

void Connection::readLoop() {
  for (;;) {
    unsigned char header[kFrameHeaderSize];
    if (!readFull(header, sizeof(header))) break;
    uint32_t length = frameBodyLength(header);
    if (length == 0 || length > maxMessageSize_) {
      violation("message of " + std::to_string(length) + " bytes refused");
      break;
    }
    std::string body(length, '\0');
    if (!readFull(body.data(), length)) break;
    std::string why;
    auto message = decodeBody(body, &why);
    if (!message) {
      violation("malformed message: " + why);
      break;
    }
    if (!isValid() || !handle(std::move(*message))) break;
  }
  invalidate();
}

bool Connection::violation(std::string reason) {
  invalidateWithReason(std::move(reason));
  return false;
}

bool Connection::handle(Message message) {
  switch (message.kind) {
    case MessageKind::Call:
    case MessageKind::OneWay:
      return handleCall(std::move(message));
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

bool Connection::handleCall(Message message) {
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
  queue_->async([object = std::move(object), invocation = Invocation(std::move(state))] {
    object->dispatch(invocation);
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
    ref->remote = std::shared_ptr<RemoteObject>(new RemoteObject(shared_from_this(), ref->id, declaredArgs[i].interface));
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
  if (!frame) return false;
  if (!isValid()) return false;
  std::unique_lock lock(writeMutex_);
  const char* p = frame->data();
  size_t left = frame->size();
  while (left > 0) {
    ssize_t n = ::send(fd_.get(), p, left, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    lock.unlock();
    invalidate();
    return false;
  }
  return true;
}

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
  if (!conforms(arguments, method->arguments, &why))
    return failLater(std::move(onError), "bad arguments: " + why);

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

void Connection::sendReplyError(uint64_t callId) {
  write(Message{MessageKind::ReplyError, callId, 0, {}, {}});
}

void Connection::sendRelease(uint64_t objectId) {
  write(Message{MessageKind::Release, nextId(), objectId, {}, {}});
}

}  // namespace platform::ipc
