// What a peer may cost one end of a connection: sends never wait for it, a
// peer that reads nothing or stays silent is dropped after its bound, a peer
// with calls in hand is not read further, and a listener takes no more than
// its cap of connections. The helper's own connections run under these.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/ipc/ipc_connection.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/socket_activation.h"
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
    "Limits", std::vector<ipc::Method>{{"put:", {ipc::Arg::data()}}, {"block", {}}});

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

  explicit Limited(const ipc::Connection::Limits& limits, std::shared_ptr<ipc::ExportedObject> exported = nullptr) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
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

TEST(ConnectionLimits, APeerIsDroppedOnlyWhenItTakesNothingForTheWholeBound) {
  {
    Limited slow(limits(400ms));
    ASSERT_TRUE(slow.put(size_t{2} << 20));
    // Reading a little at a time keeps it open well past the bound.
    size_t taken = 0;
    for (int i = 0; i < 60 && taken < (size_t{2} << 20); ++i) {
      std::this_thread::sleep_for(25ms);
      taken += slow.peerReads(64 << 10);
    }
    EXPECT_GT(taken, size_t{2} << 20) << "all of it arrived";
    EXPECT_TRUE(slow.connection->isValid());
  }
  Limited silent(limits(400ms));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(silent.put(size_t{2} << 20));
  auto reason = silent.closed.within(10s);
  ASSERT_TRUE(reason);
  EXPECT_EQ(*reason, "the peer took nothing for 400 ms");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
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
  auto reason = refusedClosed.within(5s);
  ASSERT_TRUE(reason);
  EXPECT_EQ(*reason, "a large message was refused");
  EXPECT_EQ(refusedAsked, 1);
  EXPECT_EQ(budget->taken(), 0u) << "nothing of it was read";
  refusedPeer = ipc::UniqueFd();
  refusedSender.join();

  std::atomic<int> asked{0};
  auto [firstPeer, first] = open(true, asked);
  auto [secondPeer, second] = open(true, asked);
  first->resume();
  second->resume();
  auto firstSender = sendPut(firstPeer.get());
  ASSERT_TRUE(waitFor([&] { return handledCount() == 1; }, 5s));
  auto secondSender = sendPut(secondPeer.get());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(handledCount(), 1u) << "the budget is all taken by the call in hand";
  EXPECT_EQ(asked, 2) << "both were put to the gate";
  {
    std::lock_guard lock(mutex);
    release = true;
    cv.notify_all();
  }
  EXPECT_TRUE(waitFor([&] { return handledCount() == 2; }, 5s));
  EXPECT_EQ(handled, (std::vector<int>{1, 1}));
  firstSender.join();
  secondSender.join();
  first->invalidate();
  second->invalidate();
  EXPECT_TRUE(waitFor([&] { return budget->taken() == 0; }, 5s));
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

TEST(ListenerCap, APeerBeyondTheCapWaitsUntilATakenConnectionCloses) {
  testsupport::TempDir dir;
  TakingListener server(dir);
  ASSERT_TRUE(server.listener);
  server.listener->setMaxConnections(2);
  server.listener->resume();
  std::vector<std::shared_ptr<ipc::Connection>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(ipc::Connection::connect(server.path));
  for (int i = 0; i < 200 && server.count() < 2; ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server.count(), 2u);
  server.closeFirst();
  for (int i = 0; i < 200 && server.count() < 3; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.count(), 3u);
}

// One user's connections beyond their share wait without holding a place:
// another user's would still be taken.
TEST(ListenerCap, AUsersConnectionsBeyondItsShareWaitForOneOfItsOwn) {
  testsupport::TempDir dir;
  TakingListener server(dir);
  ASSERT_TRUE(server.listener);
  server.listener->setMaxConnections(8);
  server.listener->setMaxConnectionsPerUser(2, 1);
  server.listener->resume();
  std::vector<std::shared_ptr<ipc::Connection>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(ipc::Connection::connect(server.path));
    Closed closed;
    clients.back()->setInvalidationHandler(closed.handler());
    clients.back()->resume();
    if (i == 3) {
      auto reason = closed.within(5s);
      EXPECT_TRUE(reason) << "beyond the share and the one that may wait: closed";
    }
  }
  EXPECT_TRUE(waitFor([&] { return server.count() == 2; }, 5s));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server.count(), 2u) << "the third waits";
  server.closeFirst();
  EXPECT_TRUE(waitFor([&] { return server.count() == 3; }, 5s));
}
