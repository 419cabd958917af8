// How a connection ends when its peer stops: a peer that only shuts down its
// sending side still gets the answers to what it sent, and the connection
// closes once they have gone out; a peer that closes altogether can read
// nothing more, so its connection ends at once, with its call still in hand.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ipc/ipc_connection.h"

namespace ipc = platform::ipc;
using namespace std::chrono_literals;

namespace {

const auto kInterface = std::make_shared<const ipc::Interface>(
    "Ends", std::vector<ipc::Method>{{"echo:withReply:", {ipc::Arg::string()}, true, {ipc::Arg::string()}}});

// Everything the peer reads until the connection's end closes it, or
// nothing when it stays open past `timeout`.
std::optional<std::string> readToTheEnd(int fd, std::chrono::milliseconds timeout) {
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

TEST(ConnectionEnds, APeerThatStopsSendingIsAnsweredAndOneThatClosesIsDroppedAtOnce) {
  const struct Case {
    const char* name;
    int how;  // shutdown() of the peer, or -1 for close()
    bool answered;
  } cases[] = {
      {"stops sending", SHUT_WR, true},
      {"closes", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool release = false;
    bool validWhenReleased = false;
    bool ended = false;
    auto exported = std::make_shared<ipc::ExportedObject>(kInterface);
    exported->on("echo:withReply:", [&](const ipc::Invocation& call) {
      std::unique_lock lock(mutex);
      started = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      validWhenReleased = call.connection()->isValid();
      call.reply({call.argument(0)});
      ended = true;
      cv.notify_all();
    });
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ipc::UniqueFd peer(fds[0]);
    auto connection = ipc::Connection::adopt(ipc::UniqueFd(fds[1]), "ends");
    auto closed = std::make_shared<std::promise<std::string>>();
    auto closedReason = closed->get_future();
    connection->setExportedObject(exported);
    connection->setInvalidationHandler([closed](const std::string& reason) { closed->set_value(reason); });
    connection->resume();

    auto frame = ipc::encodeFrame({ipc::MessageKind::Call, 7, 0, "echo:withReply:", {std::string("hello")}},
                                  ipc::Connection::kDefaultMaxMessageSize, nullptr);
    ASSERT_TRUE(frame);
    // The call, and at once the end.
    ASSERT_EQ(::send(peer.get(), frame->data(), frame->size(), MSG_NOSIGNAL), ssize_t(frame->size()));
    if (c.how < 0) {
      peer.reset();
    } else {
      ASSERT_EQ(::shutdown(peer.get(), c.how), 0);
    }
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return started; }));
    }
    if (c.how < 0) {
      // Gone while its call is still in hand (whose end the invalidation
      // handler waits for on the connection's queue).
      const auto end = std::chrono::steady_clock::now() + 30s;
      while (connection->isValid() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
      EXPECT_FALSE(connection->isValid());
    }
    {
      std::lock_guard lock(mutex);
      release = true;
      cv.notify_all();
    }
    if (c.answered) {
      const auto bytes = readToTheEnd(peer.get(), 30s);
      ASSERT_TRUE(bytes) << "the connection closed once the answer had gone out";
      ASSERT_GE(bytes->size(), ipc::kFrameHeaderSize);
      const auto length = ipc::frameBodyLength(reinterpret_cast<const unsigned char*>(bytes->data()));
      ASSERT_EQ(bytes->size(), ipc::kFrameHeaderSize + length) << "one answer, and nothing after it";
      const auto reply = ipc::decodeBody(std::string_view(*bytes).substr(ipc::kFrameHeaderSize));
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->kind, ipc::MessageKind::Reply);
      EXPECT_EQ(reply->id, 7u);
      EXPECT_EQ(reply->arguments.at(0).string(), "hello");
      EXPECT_EQ(closedReason.wait_for(30s), std::future_status::ready);
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return ended; }));
    EXPECT_EQ(validWhenReleased, c.answered) << "the handler could tell whether its answer would go";
  }
}
