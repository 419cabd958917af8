#include "platform/privilege/bus_call_thread.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <systemd/sd-event.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <utility>

#include "platform/core/unique_fd.h"

namespace platform {
namespace {

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusMessage = std::unique_ptr<sd_bus_message, MessageUnref>;

std::string errnoText(int negative) { return std::strerror(-negative); }

}  // namespace

// Everything the thread works with. Shared by the thread and its owner, so
// that an owner destroyed from a handler leaves the thread what it needs to
// end.
struct BusCallThread::Loop {
  struct Request {
    Build build;
    uint64_t timeoutUsec = 0;
    Done done;
    Build withdraw;
  };
  struct Connection {
    sd_bus* bus = nullptr;
    size_t waiting = 0;  // calls sent on it and not answered
  };
  struct Flight {
    Loop* loop = nullptr;
    std::list<Connection>::iterator connection;
    std::list<Flight>::iterator self;
    sd_bus_slot* slot = nullptr;
    Done done;
    Build withdraw;
  };

  explicit Loop(size_t perConnection)
      : perConnection(std::max<size_t>(1, perConnection)), wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

  // Any thread.
  void post(Request request) {
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(request));
    }
    signal();
  }
  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    signal();
  }
  void signal() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake.get(), &one, sizeof(one));
  }
  bool stopped() {
    std::lock_guard lock(mutex);
    return stopping;
  }
  std::deque<Request> takeIncoming() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wake.get(), &count, sizeof(count));
    std::lock_guard lock(mutex);
    return std::exchange(incoming, {});
  }

  // The thread.
  void run() {
    std::string broken = serve();
    // Whatever still waits fails, and so does whatever comes until the
    // owner lets go.
    for (;;) {
      failAll(broken);
      if (stopped()) {
        failAll(broken);  // what a handler posted while the last ones failed
        break;
      }
      pollfd fd{wake.get(), POLLIN, 0};
      ::poll(&fd, 1, -1);
    }
    if (event) sd_event_unref(event);
  }

  // Runs calls until the owner stops the thread, or the event loop fails:
  // why it ended.
  std::string serve() {
    if (!wake.valid()) return "cannot wait for bus calls: " + std::string(std::strerror(errno));
    int r = sd_event_new(&event);
    if (r >= 0) r = sd_event_add_io(event, nullptr, wake.get(), EPOLLIN, onWake, this);
    if (r < 0) return "cannot wait for bus calls: " + errnoText(r);
    while (!stopped()) {
      r = sd_event_run(event, UINT64_MAX);
      if (r < 0) return "the bus calls' event loop failed: " + errnoText(r);
      sweep();
    }
    return "the bus calls were stopped";
  }

  static int onWake(sd_event_source*, int, uint32_t, void* userdata) {
    auto* loop = static_cast<Loop*>(userdata);
    for (auto& request : loop->takeIncoming()) loop->start(std::move(request));
    return 0;
  }

  void start(Request request) {
    std::string failure;
    auto connection = connectionWithRoom(failure);
    if (connection == connections.end()) return request.done({nullptr, nullptr, 0, std::move(failure)});
    sd_bus_message* raw = nullptr;
    failure = request.build(connection->bus, &raw);
    BusMessage call(raw);
    if (!failure.empty() || !call) {
      if (failure.empty()) failure = "no call was made";
      return request.done({nullptr, nullptr, 0, std::move(failure)});
    }
    flights.push_front(Flight{this, connection, {}, nullptr, std::move(request.done), std::move(request.withdraw)});
    auto flight = flights.begin();
    flight->self = flight;
    const int r = sd_bus_call_async(connection->bus, &flight->slot, call.get(), onReply, &*flight, request.timeoutUsec);
    if (r < 0) {
      Done done = std::move(flight->done);
      flights.erase(flight);
      return done({nullptr, nullptr, r, {}});
    }
    ++connection->waiting;
  }

  // An open connection that may take one more call, opened when none can.
  std::list<Connection>::iterator connectionWithRoom(std::string& failure) {
    for (auto it = connections.begin(); it != connections.end(); ++it)
      if (it->waiting < perConnection && sd_bus_is_open(it->bus) > 0) return it;
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r >= 0) r = sd_bus_attach_event(bus, event, SD_EVENT_PRIORITY_NORMAL);
    if (r < 0) {
      sd_bus_close_unref(bus);
      failure = "system bus unavailable: " + errnoText(r);
      return connections.end();
    }
    connections.push_back(Connection{bus, 0});
    return std::prev(connections.end());
  }

  static int onReply(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* flight = static_cast<Flight*>(userdata);
    BusOutcome outcome;
    if (sd_bus_message_is_method_error(message, nullptr)) {
      outcome.error = sd_bus_message_get_error(message);
      outcome.code = -sd_bus_message_get_errno(message);
    } else {
      outcome.reply = message;
    }
    flight->loop->finish(flight->self, outcome);
    return 0;
  }

  void finish(std::list<Flight>::iterator flight, const BusOutcome& outcome) {
    if (outcome.error && sd_bus_error_has_name(outcome.error, SD_BUS_ERROR_NO_REPLY) && flight->withdraw)
      withdraw(flight->connection->bus, flight->withdraw);
    Done done = std::move(flight->done);
    --flight->connection->waiting;
    sd_bus_slot* slot = flight->slot;
    flights.erase(flight);
    // The bus holds the slot while its reply is handled; no reply comes to
    // a slot let go of otherwise.
    sd_bus_slot_unref(slot);
    done(outcome);
  }

  // Tells the callee that an answer is no longer awaited; nothing comes back.
  static void withdraw(sd_bus* bus, const Build& build) {
    if (sd_bus_is_open(bus) <= 0) return;
    sd_bus_message* raw = nullptr;
    const bool built = build(bus, &raw).empty();
    BusMessage message(raw);
    if (built && message && sd_bus_message_set_expect_reply(message.get(), 0) >= 0)
      sd_bus_send(bus, message.get(), nullptr);
  }

  // Closes connections that went away or stand idle beside another.
  void sweep() {
    bool idleKept = false;
    for (auto it = connections.begin(); it != connections.end();) {
      const bool open = sd_bus_is_open(it->bus) > 0;
      const bool keep = it->waiting > 0 || (open && !idleKept);
      if (open && it->waiting == 0) idleKept = idleKept || keep;
      if (keep) {
        ++it;
        continue;
      }
      sd_bus_close_unref(it->bus);
      it = connections.erase(it);
    }
  }

  void failAll(const std::string& reason) {
    while (!flights.empty()) {
      auto flight = flights.begin();
      flight->connection->waiting = 0;
      Done done = std::move(flight->done);
      sd_bus_slot_unref(flight->slot);
      flights.erase(flight);
      done({nullptr, nullptr, 0, reason});
    }
    for (auto& connection : connections) sd_bus_close_unref(connection.bus);
    connections.clear();
    for (auto& request : takeIncoming()) request.done({nullptr, nullptr, 0, reason});
  }

  const size_t perConnection;
  UniqueFd wake;
  std::mutex mutex;
  std::deque<Request> incoming;  // guarded by mutex
  bool stopping = false;         // guarded by mutex
  // The thread's own.
  sd_event* event = nullptr;
  std::list<Connection> connections;
  std::list<Flight> flights;
};

BusCallThread::BusCallThread(size_t callsPerConnection) : loop_(std::make_shared<Loop>(callsPerConnection)) {
  thread_ = std::thread([loop = loop_] { loop->run(); });
}

BusCallThread::~BusCallThread() {
  loop_->stop();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void BusCallThread::call(Build build, std::chrono::microseconds timeout, Done done, Build withdraw) {
  const auto usec = static_cast<uint64_t>(std::max<int64_t>(1, timeout.count()));
  loop_->post({std::move(build), usec, std::move(done), std::move(withdraw)});
}

}  // namespace platform
