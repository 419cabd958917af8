// What a peer may cost one end of a connection: sends never wait for it, a
// peer that reads too slowly or stays silent is dropped after its bound, a
// peer with calls in hand or too much waiting for it is not read further, and
// a listener takes no more than its cap of connections, and shares them
// fairly among users. The helper's own connections run under these.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/ipc/ipc_connection.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/socket_activation.h"
#include "support/act_as_nobody.h"
#include "support/temp_dir.h"

namespace ipc = platform::ipc;
using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

const auto kInterface = std::make_shared<const ipc::Interface>(
    "Limits", std::vector<ipc::Method>{{"put:", {ipc::Arg::data()}},
                                       {"block", {}},
                                       {"echo:withReply:", {ipc::Arg::data()}, true, {ipc::Arg::data()}}});

// The end of a connection whose invalidation reason a test waits for. The
// handler may run after the test let go of the connection.
struct Closed {
  std::shared_ptr<std::promise<std::string>> promise = std::make_shared<std::promise<std::string>>();
  std::future<std::string> future = promise->get_future();
  ipc::Connection::InvalidationHandler handler() {
    return [promise = promise](const std::string& reason) { promise->set_value(reason); };
  }
  std::optional<std::string> within(std::chrono::milliseconds timeout) {
    if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return future.get();
  }
};

// A connection under test, and the raw socket of its peer.
struct Limited {
  ipc::UniqueFd peer;
  std::shared_ptr<ipc::Connection> connection;
  Closed closed;

  // `sendBuffer`: the connection's socket buffer, when not the system's.
  explicit Limited(const ipc::Connection::Limits& limits, std::shared_ptr<ipc::ExportedObject> exported = nullptr,
                   int sendBuffer = 0) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    if (sendBuffer > 0) {
      EXPECT_EQ(::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer)), 0);
    }
    peer = ipc::UniqueFd(fds[0]);
    connection = ipc::Connection::adopt(ipc::UniqueFd(fds[1]), "limited");
    connection->setLimits(limits);
    connection->setRemoteInterface(kInterface);
    if (exported) connection->setExportedObject(std::move(exported));
    connection->setInvalidationHandler(closed.handler());
    connection->resume();
  }
  ~Limited() { connection->invalidate(); }

  bool put(size_t bytes) { return connection->remoteObjectProxy()->send("put:", {ipc::Value::Bytes(bytes, 7)}); }
  // False once the connection has closed its end (no SIGPIPE for the test).
  bool peerSends(const ipc::Message& message) {
    auto frame = ipc::encodeFrame(message, ipc::Connection::kDefaultMaxMessageSize, nullptr);
    if (!frame) return false;
    return ::send(peer.get(), frame->data(), frame->size(), MSG_NOSIGNAL) == ssize_t(frame->size());
  }
  // Reads what waits for the peer; the count of bytes, 0 at the end.
  size_t peerReads(size_t most) {
    std::string buffer(most, '\0');
    ssize_t n = ::recv(peer.get(), buffer.data(), most, MSG_DONTWAIT);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
};

// Time for drain periods that only the test moves.
class SetClock final : public ipc::LimitsClock {
 public:
  std::chrono::steady_clock::time_point now() const override {
    std::lock_guard lock(mutex_);
    if (seen_ != moves_) {
      seen_ = moves_;
      looked_.notify_all();
    }
    return now_;
  }
  std::shared_ptr<void> watch(std::function<void()> moved) const override {
    auto watcher = std::make_shared<std::function<void()>>(std::move(moved));
    std::lock_guard lock(mutex_);
    watchers_.push_back(watcher);
    return watcher;
  }
  void advance(std::chrono::milliseconds by) {
    std::vector<std::shared_ptr<std::function<void()>>> live;
    {
      std::lock_guard lock(mutex_);
      now_ += by;
      ++moves_;
      for (const auto& watcher : watchers_)
        if (auto alive = watcher.lock()) live.push_back(std::move(alive));
    }
    for (const auto& moved : live) (*moved)();
  }
  // Whether the time was read since the last move: a connection judges its
  // period as it reads it.
  bool waitUntilRead(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return looked_.wait_for(lock, timeout, [&] { return seen_ == moves_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable looked_;
  uint64_t moves_ = 0;
  mutable uint64_t seen_ = 0;
  std::chrono::steady_clock::time_point now_{};
  mutable std::vector<std::weak_ptr<std::function<void()>>> watchers_;
};

ipc::Connection::Limits limits(std::chrono::milliseconds stall, size_t queued = size_t{4} << 20) {
  ipc::Connection::Limits l;
  l.sendStall = stall;
  l.maxQueuedBytes = queued;
  return l;
}


// A listener on a socket in a temporary folder that takes and keeps every
// connection it is handed, so a test can count and close what it took.
struct TakingListener {
  explicit TakingListener(const testsupport::TempDir& dir) : path(dir.str() + "/socket") {
    auto socket = platform::bindListeningSocket(path);
    if (!socket.valid()) {
      ADD_FAILURE() << "no socket at " << path;
      return;
    }
    listener = ipc::Listener::create(std::move(socket), [this](const std::shared_ptr<ipc::Connection>& c) {
      c->resume();
      std::lock_guard lock(mutex);
      taken.push_back(c);
      return true;
    });
  }
  ~TakingListener() {
    if (listener) listener->invalidate();
    std::lock_guard lock(mutex);
    for (auto& c : taken) c->invalidate();
  }
  size_t count() {
    std::lock_guard lock(mutex);
    return taken.size();
  }
  void closeFirst() {
    std::lock_guard lock(mutex);
    taken.front()->invalidate();
  }

  std::string path;
  std::mutex mutex;
  std::vector<std::shared_ptr<ipc::Connection>> taken;
  std::shared_ptr<ipc::Listener> listener;
};

}  // namespace

TEST(ConnectionLimits, SendsNeverWaitAndAPeerThatLeavesTooMuchUnreadIsDropped) {
  Limited limited(limits(60s, size_t{1} << 20));
  // Far more than a socket buffer holds: each send returns at once.
  int sent = 0;
  while (sent < 64 && limited.put(64 << 10)) ++sent;
  EXPECT_GT(sent, 4) << "the socket buffer and the queue take several";
  EXPECT_LT(sent, 64) << "the queue stops at its bound";
  auto reason = limited.closed.within(5s);
  ASSERT_TRUE(reason);
  EXPECT_EQ(*reason, "the peer left more than 1048576 bytes unread");
}

// In each period of the bound a peer must take what it was given to take, or
// the floor's worth: taking what waited at each period's start while the
// queue is kept full does not get it by, nor does taking a little now and
// then. The periods run on a clock the test sets, and the peer reads in a
// period only once the connection has judged the last one, so the verdict
// does not hang on how fast this machine runs; what the peer must read for
// it is reckoned from the socket buffer, whose contents may fall on either
// side of a period's end.
TEST(ConnectionLimits, APeerThatTakesLessThanTheFloorInAPeriodIsDropped) {
  constexpr size_t kFloor = size_t{1} << 20;  // bytes a second
  constexpr auto kPeriod = 2s;
  constexpr size_t kPeriodFloor = 2 * kFloor;
  constexpr size_t kMessage = 1000;
  constexpr int kSendBuffer = 32 << 10;
  const struct Case {
    const char* name;
    size_t perPeriod;   // bytes read in each period
    bool overTheFloor;  // and the socket's margin besides
    std::optional<std::string> reason;
  } cases[] = {
      {"taking the floor's worth", kPeriodFloor, true, std::nullopt},
      {"taking more than waited at each period's start, below the floor", 768 << 10, false,
       "the peer took only "},
      {"taking nothing", 0, false, "the peer took nothing for 2000 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<SetClock>();
    auto l = limits(kPeriod, size_t{64} << 20);
    l.drainFloor = kFloor;
    l.clock = clock;
    Limited peer(l, nullptr, kSendBuffer);
    int buffer = 0;
    socklen_t length = sizeof(buffer);
    ASSERT_EQ(::getsockopt(peer.connection->socket(), SOL_SOCKET, SO_SNDBUF, &buffer, &length), 0);
    // What the socket may hold beyond its buffer size: one more packet.
    const size_t inSocket = 2 * static_cast<size_t>(buffer);
    // Bytes read in a period went out in it, or were in the socket at its start.
    const size_t perPeriod = c.perPeriod + (c.overTheFloor ? inSocket + (64 << 10) : 0);
    // What waits beyond the socket, topped up as the peer takes some: far
    // less than the floor asks of a period, as a writer that waits for its
    // peer keeps it.
    const size_t waiting = 256 << 10;

    size_t put = 0;
    auto topUp = [&](size_t bytes) {
      for (size_t added = 0; added < bytes; added += kMessage) {
        if (!peer.put(kMessage)) return false;
        put += kMessage;
      }
      return true;
    };
    ASSERT_TRUE(topUp(waiting + inSocket));
    size_t taken = 0;
    // Reads `bytes`, putting back what it took so the queue stays full.
    auto take = [&](size_t bytes, bool refill) {
      for (size_t got = 0; got < bytes;) {
        pollfd entry{peer.peer.get(), POLLIN, 0};
        if (::poll(&entry, 1, 30'000) != 1) return false;
        const size_t n = peer.peerReads(std::min<size_t>(16 << 10, bytes - got));
        if (n == 0) return false;
        got += n;
        taken += n;
        if (refill && !topUp(n)) return false;
      }
      return true;
    };

    std::optional<std::string> reason;
    for (int period = 0; period < 2 && !reason; ++period) {
      ASSERT_TRUE(take(perPeriod, true)) << "period " << period << ": " << taken << " bytes taken";
      clock->advance(kPeriod);
      ASSERT_TRUE(clock->waitUntilRead(30s));
      if (c.reason) reason = peer.closed.within(30s);
    }
    std::cout << c.name << " (" << perPeriod / kPeriod.count() / 1024 << " KiB a second against a floor of " << kFloor / 1024
              << "): " << reason.value_or("kept") << std::endl;
    if (c.reason) {
      ASSERT_TRUE(reason) << "kept while taking " << perPeriod << " bytes a period";
      EXPECT_EQ(reason->rfind(*c.reason, 0), 0u) << *reason;
      continue;
    }
    ASSERT_TRUE(take(put - taken, false)) << taken << " of " << put << " bytes taken; "
                                          << peer.closed.within(0ms).value_or("not closed");
    EXPECT_FALSE(peer.closed.within(0ms)) << "kept";
  }
}

// A peer that calls faster than it takes its replies: the connection stops
// reading it once what it holds (calls read, calls in hand, replies waiting)
// reaches its bound, so the peer's own sends stop; once the peer takes its
// replies, it is read again.
TEST(ConnectionLimits, APeerIsReadOnlyWhileItsConnectionHoldsLessThanItsBound) {
  constexpr size_t kBound = 256 << 10;
  auto exported = std::make_shared<ipc::ExportedObject>(kInterface);
  exported->on("echo:withReply:", [](const ipc::Invocation& call) { call.reply({call.argument(0)}); });
  auto budget = std::make_shared<ipc::MemoryBudget>(size_t{64} << 20);
  auto l = limits(60s, size_t{32} << 20);
  l.holdBound = kBound;
  l.maxCallsInHand = 2;
  l.budget = budget;
  Limited limited(l, exported);
  auto frame = ipc::encodeFrame({ipc::MessageKind::Call, 1, 0, "echo:withReply:", {ipc::Value::Bytes(1000, 7)}},
                                ipc::Connection::kDefaultMaxMessageSize, nullptr);
  // Sends calls until the socket has taken nothing for a second; the bytes
  // it took. A call cut short goes on where it stopped.
  size_t offset = 0;
  auto sendCalls = [&] {
    size_t sent = 0;
    for (auto quiet = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < quiet;) {
      ssize_t n =
          ::send(limited.peer.get(), frame->data() + offset, frame->size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      sent += static_cast<size_t>(n);
      offset = (offset + static_cast<size_t>(n)) % frame->size();
      quiet = std::chrono::steady_clock::now() + 1s;
    }
    return sent;
  };
  int buffer = 0;
  socklen_t length = sizeof(buffer);
  ASSERT_EQ(::getsockopt(limited.peer.get(), SOL_SOCKET, SO_SNDBUF, &buffer, &length), 0);
  const size_t sent = sendCalls();
  // What the sockets hold both ways, besides what the connection does.
  const size_t sockets = 4 * static_cast<size_t>(buffer);
  EXPECT_LT(sent, kBound + sockets) << "the connection stopped reading";
  EXPECT_LE(budget->taken(), kBound + 2 * frame->size()) << "what it holds, counted in the budget";
  EXPECT_TRUE(limited.connection->isValid());

  // Taking the replies lets the calls in again.
  for (auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;)
    if (limited.peerReads(1 << 20) == 0) std::this_thread::sleep_for(10ms);
  EXPECT_GT(sendCalls(), 0u);
}

// While its calls are in hand the connection reads nothing more of the peer:
// the garbage behind the call is only found once the call has returned.
TEST(ConnectionLimits, CallsBeyondTheCapStayWithThePeer) {
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false;
  bool release = false;
  auto exported = std::make_shared<ipc::ExportedObject>(kInterface);
  exported->on("block", [&](const ipc::Invocation&) {
    std::unique_lock lock(mutex);
    started = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  auto l = limits(60s);
  l.maxCallsInHand = 1;
  Limited limited(l, exported);
  ASSERT_TRUE(limited.peerSends({ipc::MessageKind::OneWay, 1, 0, "block", {}}));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return started; }));
  }
  const std::string garbage("\x00\x00\x00\x02\xff\xff", 6);
  ASSERT_EQ(::send(limited.peer.get(), garbage.data(), garbage.size(), MSG_NOSIGNAL), ssize_t(garbage.size()));
  EXPECT_FALSE(limited.closed.within(300ms)) << "nothing more was read";
  {
    std::lock_guard lock(mutex);
    release = true;
    cv.notify_all();
  }
  auto reason = limited.closed.within(5s);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("malformed message"), std::string::npos) << *reason;
}

TEST(ConnectionLimits, ASilentPeerIsDroppedButNotWhileItsCallIsInHand) {
  std::atomic<bool> done{false};
  auto exported = std::make_shared<ipc::ExportedObject>(kInterface);
  exported->on("block", [&](const ipc::Invocation& call) {
    std::this_thread::sleep_for(700ms);
    call.countAsWork();
    done = true;
  });
  auto l = limits(60s);
  l.idle = 300ms;
  Limited limited(l, exported);
  // Half a message is not something received.
  ASSERT_EQ(::send(limited.peer.get(), "\x00\x00", 2, MSG_NOSIGNAL), 2);
  auto reason = limited.closed.within(5s);
  ASSERT_TRUE(reason);
  EXPECT_EQ(*reason, "idle for 300 ms");

  Limited busy(l, exported);
  ASSERT_TRUE(busy.peerSends({ipc::MessageKind::OneWay, 1, 0, "block", {}}));
  reason = busy.closed.within(5s);
  ASSERT_TRUE(reason);
  EXPECT_TRUE(done) << "closed only after the call returned and the bound passed again";
}

// Messages alone keep no connection: a peer whose calls do no work is
// dropped at the bound however often it sends.
TEST(ConnectionLimits, APeerThatSendsALittleNowAndThenIsDroppedAllTheSame) {
  auto exported = std::make_shared<ipc::ExportedObject>(kInterface);
  exported->on("block", [](const ipc::Invocation&) {});
  auto l = limits(60s);
  l.idle = 400ms;
  Limited limited(l, exported);
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::string> reason;
  for (int i = 0; i < 40 && !reason; ++i) {
    // A send after the helper's side closed fails; the reason tells why.
    limited.peerSends({ipc::MessageKind::OneWay, uint64_t(i + 1), 0, "block", {}});
    reason = limited.closed.within(100ms);
  }
  ASSERT_TRUE(reason) << "kept for " << (std::chrono::steady_clock::now() - start).count() << " ns";
  EXPECT_EQ(*reason, "idle for 400 ms");
}

// A large body is read only once the gate says yes and the shared budget has
// room for it; what its call holds goes back when the call ends.
TEST(ConnectionLimits, LargeBodiesWaitForTheGateAndTheSharedBudget) {
  constexpr size_t kLarge = size_t{600} << 10;
  auto budget = std::make_shared<ipc::MemoryBudget>(size_t{1} << 20);
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<int> handled;
  bool release = false;
  auto exported = std::make_shared<ipc::ExportedObject>(kInterface);
  exported->on("put:", [&](const ipc::Invocation& call) {
    std::unique_lock lock(mutex);
    handled.push_back(call.passedGate() ? 1 : 0);
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  auto l = limits(60s);
  l.budget = budget;
  l.budgetedAbove = 64 << 10;
  auto open = [&](bool gateSays, std::atomic<int>& asked) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto connection = ipc::Connection::adopt(ipc::UniqueFd(fds[1]), "budgeted");
    connection->setLimits(l);
    connection->setExportedObject(exported);
    connection->setGate(kLarge / 2, [gateSays, &asked] {
      ++asked;
      return gateSays;
    });
    return std::make_pair(ipc::UniqueFd(fds[0]), connection);
  };
  auto sendPut = [](int fd) {
    auto frame = ipc::encodeFrame({ipc::MessageKind::OneWay, 1, 0, "put:", {ipc::Value::Bytes(kLarge, 7)}},
                                  ipc::Connection::kDefaultMaxMessageSize, nullptr);
    return std::thread([fd, frame = *frame] { ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL); });
  };
  auto handledCount = [&] {
    std::lock_guard lock(mutex);
    return handled.size();
  };

  std::atomic<int> refusedAsked{0};
  auto [refusedPeer, refused] = open(false, refusedAsked);
  Closed refusedClosed;
  refused->setInvalidationHandler(refusedClosed.handler());
  refused->resume();
  auto refusedSender = sendPut(refusedPeer.get());
  auto reason = refusedClosed.within(30s);
  ASSERT_TRUE(reason);
  EXPECT_EQ(*reason, "a large message was refused");
  EXPECT_EQ(refusedAsked, 1);
  // What its connection read of it goes back once the connection has ended.
  EXPECT_TRUE(waitFor([&] { return budget->taken() == 0; }, 30s)) << budget->taken();
  refusedPeer = ipc::UniqueFd();
  refusedSender.join();

  std::atomic<int> asked{0};
  auto [firstPeer, first] = open(true, asked);
  auto [secondPeer, second] = open(true, asked);
  first->resume();
  second->resume();
  auto firstSender = sendPut(firstPeer.get());
  ASSERT_TRUE(waitFor([&] { return handledCount() == 1; }, 30s));
  auto secondSender = sendPut(secondPeer.get());
  EXPECT_TRUE(waitFor([&] { return asked == 2; }, 30s)) << "both were put to the gate";
  EXPECT_EQ(handledCount(), 1u) << "the budget is all taken by the call in hand";
  {
    std::lock_guard lock(mutex);
    release = true;
    cv.notify_all();
  }
  EXPECT_TRUE(waitFor([&] { return handledCount() == 2; }, 30s));
  EXPECT_EQ(handled, (std::vector<int>{1, 1}));
  firstSender.join();
  secondSender.join();
  first->invalidate();
  second->invalidate();
  EXPECT_TRUE(waitFor([&] { return budget->taken() == 0; }, 30s)) << budget->taken();
}

// A message too large to go closes the connection: the peer learns that
// what it waits for will not come.
TEST(ConnectionLimits, AMessageThatCannotBeSentClosesTheConnection) {
  Limited limited(limits(60s));
  limited.connection->setMaxMessageSize(1 << 10);
  EXPECT_FALSE(limited.put(2 << 10));
  auto reason = limited.closed.within(5s);
  ASSERT_TRUE(reason);
  EXPECT_EQ(*reason, "a message of put: could not be sent");
}
