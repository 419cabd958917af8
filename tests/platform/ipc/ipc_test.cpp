/*
 * Exercises messaging between two ends of a Unix socket, from single frames up to a listener. The
 * message tests encode and decode bytes without a connection. The connection tests join a client
 * and a server through a socket pair, or put a raw socket in place of one end to send what a
 * Connection would refuse to. A connection is set up first, with its interface or exported object,
 * limit and closing handler, and starts reading with resume. Handlers run beside the test's
 * thread, so results are awaited through condition variables, futures or a synchronous call.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/ipc/ipc_connection.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/ipc_message.h"
#include "platform/ipc/socket_activation.h"
#include "support/temp_dir.h"

namespace ipc = platform::ipc;
using ipc::Arg;
using ipc::Type;
using ipc::Value;
using namespace std::chrono_literals;

namespace {

// Built once and then shared. "step:" is one-way, while "askBack:" expects a reply holding an
// integer.
std::shared_ptr<const ipc::Interface> progressInterface() {
  static auto interface = std::make_shared<const ipc::Interface>(
      "Progress", std::vector<ipc::Method>{{"step:", {Arg::string()}}, {"askBack:", {}, true, {Arg::int64()}}});
  return interface;
}

// "echo:" and "silent" expect a reply; "note:" and "work:progress:" are one-way. The true on the
// object argument lets a caller pass null in its place.
std::shared_ptr<const ipc::Interface> serviceInterface() {
  static auto interface = std::make_shared<const ipc::Interface>(
      "Service", std::vector<ipc::Method>{
                     {"echo:", {Arg::string()}, true, {Arg::string()}},
                     {"note:", {Arg::int64()}},
                     {"work:progress:", {Arg::arrayOf(Type::String), Arg::object(progressInterface(), true)}},
                     {"silent", {}, true, {Arg::string()}},
                 });
  return interface;
}

// One side of a socket pair, with the exported service wired up.
struct Server {
  // Guards notes and kept, which the handlers write while the test's thread waits or reads.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<int64_t> notes;
  std::shared_ptr<ipc::RemoteObject> kept;  // a progress proxy kept past its call

  // The handlers hold a plain pointer to this Server, so it must outlive each connection that
  // exports the service. The tests declare it before their connections for that reason.
  std::shared_ptr<ipc::ExportedObject> makeService() {
    auto service = std::make_shared<ipc::ExportedObject>(serviceInterface());
    service->on("echo:", [](const ipc::Invocation& call) { call.reply({call.string(0)}); });
    service->on("note:", [this](const ipc::Invocation& call) {
      std::lock_guard lock(mutex);
      notes.push_back(call.int64(0));
      cv.notify_all();
    });
    service->on("work:progress:", [this](const ipc::Invocation& call) {
      auto progress = call.object(1);
      // A null object is allowed by the interface and simply means that nobody wants the progress.
      if (!progress) return;
      {
        // Kept before the first step goes out, so the caller can rely on it.
        std::lock_guard lock(mutex);
        kept = progress;
      }
      // Sent without the lock; the local progress keeps the proxy alive even if the test clears
      // kept meanwhile.
      for (const auto& item : call.strings(0)) progress->send("step:", {item});
    });
    // "silent" never answers: the caller must still hear about it.
    service->on("silent", [](const ipc::Invocation&) {});
    return service;
  }

  bool waitForNotes(size_t count) {
    std::unique_lock lock(mutex);
    // The predicate is tested before waiting, so notes that arrived earlier are not missed. False
    // means ten seconds passed.
    return cv.wait_for(lock, 10s, [&] { return notes.size() >= count; });
  }
};

// Learns the reason a connection gave for closing; outlives the test.
struct Closing {
  // Shared with the handler, so a connection that closes late still finds its promise after this
  // object is gone. It must stay declared before future, which is made from it during
  // construction.
  std::shared_ptr<std::promise<std::string>> promise = std::make_shared<std::promise<std::string>>();
  std::shared_future<std::string> future = promise->get_future().share();

  ipc::Connection::InvalidationHandler handler() const {
    // A promise takes one value and throws on a second, so this relies on a connection reporting
    // its end once.
    return [promise = promise](const std::string& why) { promise->set_value(why); };
  }
  // The reason, once the connection has closed.
  std::string wait() const {
    // The marker keeps a connection that is still open apart from a plain close, whose reason is
    // an empty string.
    if (future.wait_for(10s) != std::future_status::ready) return "(still open)";
    return future.get();
  }
};

struct Pair {
  std::shared_ptr<ipc::Connection> client;
  std::shared_ptr<ipc::Connection> server;
  Closing clientClosed;
  Closing serverClosed;
};

// Joins a client and a server that are ready to talk. Only the server's limit can be chosen here;
// the client keeps its default and can therefore send more than the server accepts.
std::unique_ptr<Pair> makePair(Server& server, size_t serverLimit = ipc::Connection::kDefaultMaxMessageSize) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
  auto pair = std::make_unique<Pair>();
  // Each descriptor passes into a UniqueFd at once, which then owns it and closes it.
  pair->client = ipc::Connection::adopt(ipc::UniqueFd(fds[0]), "client");
  pair->server = ipc::Connection::adopt(ipc::UniqueFd(fds[1]), "server");
  pair->client->setRemoteInterface(serviceInterface());
  pair->client->setInvalidationHandler(pair->clientClosed.handler());
  pair->server->setExportedObject(server.makeService());
  pair->server->setMaxMessageSize(serverLimit);
  pair->server->setInvalidationHandler(pair->serverClosed.handler());
  // Resumed last: once reading starts, a message or a close can arrive, and the exported object
  // and handlers must be in place by then.
  pair->client->resume();
  pair->server->resume();
  return pair;
}

// Raw bytes in place of a peer, to send what no Connection would.
struct RawPeer {
  ipc::UniqueFd fd;
  std::shared_ptr<ipc::Connection> connection;
  Closing closed;

  explicit RawPeer(Server& server) {
    int fds[2];
    // An EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    fd = ipc::UniqueFd(fds[0]);
    connection = ipc::Connection::adopt(ipc::UniqueFd(fds[1]), "server");
    connection->setExportedObject(server.makeService());
    connection->setInvalidationHandler(closed.handler());
    connection->resume();
  }
  // Ends the connection while the descriptor and the closing promise still exist, since members
  // are destroyed only after this body.
  ~RawPeer() { connection->invalidate(); }
  void sendFrame(const std::string& frame) {
    // On failure the ASSERT leaves only this function and the test goes on.
    ASSERT_EQ(::write(fd.get(), frame.data(), frame.size()), ssize_t(frame.size()));
  }
};

std::string frameOf(const ipc::Message& message) {
  // Only for messages that can be encoded: the result is dereferenced without a check. The message
  // may still break the interface, which is what the malformed cases use.
  return *ipc::encodeFrame(message, ipc::Connection::kDefaultMaxMessageSize, nullptr);
}

// decodeBody takes what follows the length header, so the header is cut off.
std::string bodyOf(const ipc::Message& message) { return frameOf(message).substr(ipc::kFrameHeaderSize); }

}  // namespace

TEST(IpcMessage, RoundTripsEveryValueType) {
  ipc::Message message{ipc::MessageKind::Call, 7, 3, "do:things:", {}};
  // Covers the edges of each type: a negative and the largest integer, text outside ASCII, bytes 0
  // and 255, and an empty array inside another.
  message.arguments = {Value(),
                       Value(true),
                       Value(false),
                       Value(int64_t{-5}),
                       Value(INT64_MAX),
                       Value("é%20 ✓"),
                       Value(Value::Bytes{0, 255, 10}),
                       Value(Value::Array{Value("a"), Value(Value::Array{})}),
                       Value::objectId(42)};
  auto decoded = ipc::decodeBody(bodyOf(message));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->kind, ipc::MessageKind::Call);
  EXPECT_EQ(decoded->id, 7u);
  EXPECT_EQ(decoded->target, 3u);
  EXPECT_EQ(decoded->selector, "do:things:");
  EXPECT_EQ(decoded->arguments, message.arguments);
}

TEST(IpcMessage, EncodingRefusesWhatCannotTravel) {
  // A lone 0xff is never valid UTF-8, so the text is refused before it can reach a peer.
  EXPECT_FALSE(ipc::encodeFrame({ipc::MessageKind::OneWay, 1, 0, "x", {Value(std::string("\xff"))}}, 1 << 20, nullptr));
  // The hundred characters alone exceed the limit of 64 bytes.
  EXPECT_FALSE(ipc::encodeFrame({ipc::MessageKind::OneWay, 1, 0, "x", {Value(std::string(100, 'a'))}}, 64, nullptr));
  Value nested = Value(Value::Array{});
  // Each turn wraps the value in one more array, which ends a few levels beyond kMaxDepth.
  for (int i = 0; i < ipc::kMaxDepth + 2; ++i) nested = Value(Value::Array{nested});
  EXPECT_FALSE(ipc::encodeFrame({ipc::MessageKind::OneWay, 1, 0, "x", {nested}}, 1 << 20, nullptr));
}

TEST(IpcMessage, DecodingIsStrict) {
  // Each bad body below comes from a valid one with a single thing wrong, so a refusal points at
  // that one check.
  const std::string good = bodyOf({ipc::MessageKind::OneWay, 1, 0, "note:", {Value(int64_t{5})}});
  // Offsets into `good`: kind 0, id 1-8, target 9-16, selector length 17-20,
  // selector 21-25, arguments tag 26, count 27-30, element tag 31.
  auto with = [&](size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
  struct Case {
    const char* name;
    // Bytes with zeros among them need an explicit length. The selector length 00 00 10 00 claims
    // 4096 bytes, far more than the body has, and must be refused without reading past the end.
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 1)},
      {"trailing byte", good + '\0'},
      {"unknown kind", with(0, "\x09")},
      {"selector length past the end", with(17, std::string("\x00\x00\x10\x00", 4))},
      {"selector not UTF-8", with(21, "\xc3\x28")},
      {"arguments not an array", with(26, "\x02")},
      {"array count past the end", with(27, std::string("\x7f\xff\xff\xff", 4))},
      {"unknown value type", with(31, "\x09")},
      // With selector "x": arguments tag at 22, count 23-26, element tag 27.
      {"bool neither 0 nor 1", bodyOf({ipc::MessageKind::OneWay, 1, 0, "x", {Value(true)}}).substr(0, 28) + "\x02"},
      {"one-way without selector", bodyOf({ipc::MessageKind::OneWay, 1, 0, "", {}})},
      {"reply with selector", bodyOf({ipc::MessageKind::Reply, 1, 0, "x", {}})},
      {"release of object 0", bodyOf({ipc::MessageKind::Release, 1, 0, "", {}})},
      {"object id 0",
       bodyOf({ipc::MessageKind::OneWay, 1, 0, "x", {Value::objectId(1)}}).substr(0, 28) + std::string(8, '\0')},
  };
  // The unchanged body has to pass, or the refusals below would prove nothing.
  ASSERT_TRUE(ipc::decodeBody(good));
  for (const auto& c : cases) EXPECT_FALSE(ipc::decodeBody(c.body)) << c.name;

  // With the one-letter selector the first 22 bytes are kind (1), id (8), target (8), length (4)
  // and "x" (1); the argument list follows.
  std::string deep = bodyOf({ipc::MessageKind::OneWay, 1, 0, "x", {}}).substr(0, 22);
  // Each five bytes open an array holding one element: tag 5, then a count of 1. After kMaxDepth +
  // 2 of them the final zero byte is the innermost null, so depth is the only thing wrong.
  for (int i = 0; i <= ipc::kMaxDepth + 1; ++i) deep += std::string("\x05\x00\x00\x00\x01", 5);
  deep += '\0';
  EXPECT_FALSE(ipc::decodeBody(deep)) << "nested too deep";

  // An argument list of one-byte nulls: the list and its elements count.
  auto nulls = [](uint32_t n) {
    std::string body = bodyOf({ipc::MessageKind::OneWay, 1, 0, "x", {}}).substr(0, 22) + '\x05';
    // The count is written with its highest byte first: 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>((n >> shift) & 0xff);
    return body + std::string(n, '\0');
  };
  // The list itself is one value, so kMaxValues - 1 nulls reach the limit exactly and one more
  // passes it. Each null costs a single byte, so a size limit alone would not bound the number of
  // values.
  EXPECT_TRUE(ipc::decodeBody(nulls(ipc::kMaxValues - 1)));
  EXPECT_FALSE(ipc::decodeBody(nulls(ipc::kMaxValues))) << "too many values";
}

TEST(IpcConnection, CallsGetRepliesAndOneWayMessagesArriveInOrder) {
  Server server;
  auto pair = makePair(server);
  auto service = pair->client->remoteObjectProxy();
  for (int64_t i = 1; i <= 3; ++i) EXPECT_TRUE(service->send("note:", {i}));
  auto reply = service->callSync("echo:", {"hello"}, 10s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->front().string(), "hello");
  ASSERT_TRUE(server.waitForNotes(3));
  // Read without the lock, as all three notes have arrived and no more are sent.
  EXPECT_EQ(server.notes, (std::vector<int64_t>{1, 2, 3}));
  // Closed before the locals go away, since the handlers use server.
  pair->client->invalidate();
}

TEST(IpcConnection, SenderRefusesCallsThatDoNotMatchTheInterface) {
  Server server;
  auto pair = makePair(server);
  auto service = pair->client->remoteObjectProxy();
  // Three refusals on the sending side: a wrong argument type, an unknown selector, and a method
  // with a reply sent as one-way.
  EXPECT_FALSE(service->send("note:", {"not a number"}));
  EXPECT_FALSE(service->send("nothing:", {}));
  EXPECT_FALSE(service->send("echo:", {"needs a reply"}));
  std::string error;
  // The reverse mistake: waiting for a reply from a method that has none must fail with an error
  // text.
  EXPECT_FALSE(service->callSync("note:", {int64_t{1}}, 10s, &error));
  EXPECT_FALSE(error.empty());
  // Refused calls never leave the sender, so they do not cost the connection, unlike a bad message
  // that reaches a peer.
  EXPECT_TRUE(pair->client->isValid());
  pair->client->invalidate();
}

TEST(IpcConnection, ObjectArgumentsCallBackOverTheSameConnectionAndAreReleased) {
  Server server;
  auto pair = makePair(server);
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> steps;
  auto progress = std::make_shared<ipc::ExportedObject>(progressInterface());
  // The handler captures the locals above by reference, so they must exist until the last step has
  // been handled.
  progress->on("step:", [&](const ipc::Invocation& call) {
    std::lock_guard lock(mutex);
    steps.push_back(call.string(0));
    cv.notify_all();
  });
  // Observes the object's lifetime without extending it.
  std::weak_ptr<ipc::ExportedObject> watch = progress;
  auto service = pair->client->remoteObjectProxy();
  ASSERT_TRUE(service->send("work:progress:", {Value::strings({"a", "b"}), Value(progress)}));
  // From here on only the connection can keep the object alive, on behalf of the peer.
  progress.reset();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return steps.size() == 2; }));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"a", "b"}));
  // The server stored its proxy in kept before sending the first step, so after two steps it
  // surely holds one.
  EXPECT_FALSE(watch.expired()) << "held for the peer while it keeps a proxy";

  // Dropping the peer's proxy releases our object; the round trip makes sure
  // the release was read.
  {
    std::lock_guard lock(server.mutex);
    server.kept.reset();
  }
  ASSERT_TRUE(service->callSync("echo:", {"sync"}, 10s));
  EXPECT_TRUE(watch.expired());

  // A null object is accepted where the interface allows it.
  EXPECT_TRUE(service->send("work:progress:", {Value::strings({"c"}), Value()}));
  // "work:progress:" is one-way and reports nothing back; the answered call shows that the null
  // did not close the connection.
  ASSERT_TRUE(service->callSync("echo:", {"sync"}, 10s));
  pair->client->invalidate();
}

TEST(IpcConnection, UnansweredCallsAndClosedConnectionsReachTheErrorHandler) {
  Server server;
  auto pair = makePair(server);
  auto service = pair->client->remoteObjectProxy();
  std::string error;
  EXPECT_FALSE(service->callSync("silent", {}, 10s, &error));
  // The exact text tells a dropped call from one that merely ran out of time.
  EXPECT_EQ(error, "the peer did not answer");

  pair->server->invalidate();
  // The client may or may not have noticed the close yet; in either case the call must fail with
  // an error.
  EXPECT_FALSE(service->callSync("echo:", {"late"}, 10s, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(pair->client->isValid());
  EXPECT_EQ(pair->clientClosed.wait(), "") << "a plain close gives no reason";
}

// An owner deciding who may be closed asks whether the peer's first call is
// on its way: its bytes in the socket and the call until it is over count;
// part of a message, and anything after a call has ended, do not.
TEST(IpcConnection, TheFirstCallIsPendingFromTheSocketUntilItIsOver) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  ipc::UniqueFd peer(fds[0]);
  auto connection = ipc::Connection::adopt(ipc::UniqueFd(fds[1]), "server");
  std::promise<std::shared_ptr<void>> taken;
  // A copy of the first call, kept so that it stays unanswered after its handler returns.
  std::optional<ipc::Invocation> held;
  bool first = true;  // the handler's own
  auto service = std::make_shared<ipc::ExportedObject>(serviceInterface());
  service->on("echo:", [&](const ipc::Invocation& call) {
    // Later calls are answered at once. Only the first may reach the promise, which can be set a
    // single time.
    if (!std::exchange(first, false)) return void(call.reply({call.string(0)}));
    held = call;
    // Hands the test a token that keeps the call counted as in hand until it is dropped.
    taken.set_value(call.keepInHand());
  });
  connection->setExportedObject(service);
  auto send = [&](const std::string& bytes) {
    ASSERT_EQ(::write(peer.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
  };
  // Whether `holds` comes true within ten seconds.
  auto eventually = [](const auto& holds) {
    // Up to 1000 tries 10 ms apart; the condition is asked once more at the end, and that answer
    // is the result.
    for (int i = 0; i < 1000 && !holds(); ++i) std::this_thread::sleep_for(10ms);
    return holds();
  };
  auto untilRead = [&] { return eventually([&] { return !ipc::hasUnreadBytes(connection->socket()); }); };
  auto becomes = [&](bool pending) { return eventually([&] { return connection->firstCallPending() == pending; }); };

  EXPECT_FALSE(connection->firstCallPending()) << "nothing sent";
  const std::string frame = frameOf({ipc::MessageKind::Call, 1, 0, "echo:", {"hi"}});
  // Three bytes do not even complete the four-byte length at the start of a frame.
  send(frame.substr(0, 3));
  // Nothing reads the socket before resume, so the bytes are certain to be still there.
  EXPECT_TRUE(connection->firstCallPending()) << "in the socket, not read yet";
  connection->resume();
  ASSERT_TRUE(untilRead());
  // Polled, because the socket can be empty a moment before the connection has updated its own
  // state.
  EXPECT_TRUE(becomes(false)) << "only part of a message read: a slow sender holds nothing";
  send(frame.substr(3));
  // Waits until the handler has run, so the check that follows cannot come too early.
  auto inHand = taken.get_future().get();
  EXPECT_TRUE(connection->firstCallPending()) << "its call is in hand";
  // The reply alone is not the end: the held copy and the token are dropped as well before the
  // call is expected to be over.
  held->reply({"hi"});
  held.reset();
  inHand.reset();
  EXPECT_TRUE(becomes(false)) << "answered";
  send(frameOf({ipc::MessageKind::Call, 2, 0, "echo:", {"again"}}));
  // Checked at once and not polled: a second call must not count at any moment, whether it is
  // still in the socket or already read.
  EXPECT_FALSE(connection->firstCallPending()) << "a later call, even unread: the peer had its turn";
  connection->invalidate();
}

TEST(IpcConnection, MalformedMessagesCloseOnlyTheirConnection) {
  struct Case {
    const char* name;
    std::string frame;
  };
  std::string nonUtf8Body = bodyOf({ipc::MessageKind::OneWay, 1, 0, "note:", {int64_t{1}}});
  // Byte 21 is the first letter of the selector, and 0xff makes it invalid UTF-8 without changing
  // any length.
  nonUtf8Body[21] = '\xff';
  auto frameWithBody = [](const std::string& body) {
    std::string frame;
    auto size = static_cast<uint32_t>(body.size());
    // Adds the length header by hand, highest byte first, because frameOf encodes a message and
    // cannot carry a broken body.
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    return frame + body;
  };
  // Most rows decode well but break the interface or name an unknown object or call. The last two
  // are bare headers: a length of 0 and one of 2147483647, which must be refused from the header
  // alone since no body follows.
  const Case cases[] = {
      {"undecodable body", frameWithBody(nonUtf8Body)},
      {"unknown selector", frameOf({ipc::MessageKind::OneWay, 1, 0, "launch:", {}})},
      {"wrong argument type", frameOf({ipc::MessageKind::OneWay, 1, 0, "note:", {"five"}})},
      {"missing argument", frameOf({ipc::MessageKind::OneWay, 1, 0, "note:", {}})},
      {"one-way to a method with a reply", frameOf({ipc::MessageKind::OneWay, 1, 0, "echo:", {"x"}})},
      {"call to an object never sent", frameOf({ipc::MessageKind::OneWay, 1, 9, "step:", {"x"}})},
      {"reply to no call", frameOf({ipc::MessageKind::Reply, 77, 0, "", {}})},
      {"release of an unknown object", frameOf({ipc::MessageKind::Release, 1, 5, "", {}})},
      {"zero length", std::string(4, '\0')},
      {"over the size limit", std::string("\x7f\xff\xff\xff", 4)},
  };
  Server server;
  // Uses the same Server as the raw peers, to show that their failures do not spread.
  auto healthy = makePair(server);
  for (const auto& c : cases) {
    RawPeer peer(server);
    peer.sendFrame(c.frame);
    // Waits for the close before looking at isValid; the marker means ten seconds went by without
    // one.
    EXPECT_NE(peer.closed.wait(), "(still open)") << c.name;
    EXPECT_FALSE(peer.connection->isValid()) << c.name;
  }
  auto reply = healthy->client->remoteObjectProxy()->callSync("echo:", {"still here"}, 10s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->front().string(), "still here");
  healthy->client->invalidate();
}

TEST(IpcConnection, MessagesOverTheLimitAreRefusedOnBothSides) {
  Server server;
  std::string error;
  {
    // Our own limit: nothing leaves, and a connection that cannot send what
    // it was given ends rather than leave its peer waiting.
    auto pair = makePair(server, /*serverLimit=*/1024);
    // The 600 characters would fit the server's 1024, so it is the client's own 512 that stops
    // them.
    pair->client->setMaxMessageSize(512);
    EXPECT_FALSE(pair->client->remoteObjectProxy()->callSync("echo:", {std::string(600, 'x')}, 10s, &error));
    EXPECT_FALSE(pair->client->isValid());
  }
  // The peer's limit: it closes the connection.
  auto pair = makePair(server, /*serverLimit=*/1024);
  // Here the client's default limit lets the 2000 characters out and the server's 1024 refuses
  // them.
  EXPECT_FALSE(pair->client->remoteObjectProxy()->callSync("echo:", {std::string(2000, 'x')}, 10s, &error));
  EXPECT_NE(pair->serverClosed.wait().find("refused"), std::string::npos);
}

TEST(IpcListener, AcceptsOnlyWhatItsDelegateTakesAndNamesItsEndpoint) {
  testsupport::TempDir dir;
  const std::string path = dir.str() + "/sock";
  std::string error;
  auto socket = platform::bindListeningSocket(path, &error);
  ASSERT_TRUE(socket.valid()) << error;
  Server server;
  std::atomic<int> offered{0};
  auto listener = ipc::Listener::create(std::move(socket), [&](const std::shared_ptr<ipc::Connection>& connection) {
    // Every other connection is refused.
    if (offered++ % 2 == 1) return false;
    // A connection that is taken gets its service and is resumed here, before the delegate returns
    // true.
    connection->setExportedObject(server.makeService());
    connection->resume();
    return true;
  });
  EXPECT_EQ(listener->endpoint(), path);
  listener->resume();

  for (int i = 0; i < 4; ++i) {
    // Connecting succeeds even for a connection that is then refused; the refusal shows only when
    // the call gets no reply.
    auto connection = ipc::Connection::connect(path, &error);
    ASSERT_TRUE(connection) << error;
    connection->setRemoteInterface(serviceInterface());
    connection->resume();
    auto reply = connection->remoteObjectProxy()->callSync("echo:", {"hi"}, 10s);
    // Each connection finishes its call before the next is made, so i matches the order in which
    // the delegate sees them.
    EXPECT_EQ(reply.has_value(), i % 2 == 0) << "connection " << i;
    connection->invalidate();
  }
  listener->invalidate();
}

TEST(SocketActivation, BindRefusesUnsafeFoldersAndForeignFiles) {
  testsupport::TempDir dir;
  std::string error;
  dir.writeFile("file-in-the-way");
  EXPECT_FALSE(platform::bindListeningSocket(dir.str() + "/file-in-the-way", &error).valid());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "file-in-the-way")) << "only a stale socket is replaced";

  auto open = dir.makeDir("open");
  // Gives everyone write permission, which is what makes the folder unacceptable for a socket.
  std::filesystem::permissions(open, std::filesystem::perms::all);
  EXPECT_FALSE(platform::bindListeningSocket(open.string() + "/sock", &error).valid());
  EXPECT_NE(error.find("writable by others"), std::string::npos);

  // The same folder reached through a symbolic link must not be accepted either.
  std::filesystem::create_directory_symlink(dir.path() / "open", dir.path() / "link");
  EXPECT_FALSE(platform::bindListeningSocket(dir.str() + "/link/sock", &error).valid());

  // A stale socket is replaced, and the new folder is created 0755.
  const std::string path = dir.str() + "/run/sock";
  EXPECT_TRUE(platform::bindListeningSocket(path, &error).valid()) << error;
  // The first socket was a temporary and closed at the end of its statement, leaving its file
  // behind for this call to find.
  EXPECT_TRUE(platform::bindListeningSocket(path, &error).valid()) << error;
  EXPECT_EQ(std::filesystem::status(dir.path() / "run").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0755));
}
