// The client that the test build of the helper tool is authorised to serve:
// the relay's stand-in in tests. It connects to the socket it is given, runs
// its commands and prints what comes back, one tab-separated line per event.
// version and endpoint may come several in a row; exit or a request ends the
// list:
//
//   version                       version <v>
//   endpoint                      endpoint <path>
//   exit <code>                   closed (once the helper has gone)
//   operate <kind> <url>...       processed <url> <size> ...
//                                 finished <0|1>, error <entry> ..., done
//                                 (or install-fail <code>, done when refused)
//   operate-silent <kind> <url>   the same request without a progress object
//   operate-list <kind> <in> <out>
//                                 the request of the URL strings in file <in>,
//                                 one a line; writes the final list to <out>
//                                 and prints processed <n>, finished <0|1>
//                                 <entries>, done
//   uninstall                     uninstalled, once a round trip shows it ran
//                                 (closed when the helper closed the connection)
//   probe <count> <ms>            <count> times, <ms> apart: connects, asks for
//                                 the version and prints waited <microseconds>
//                                 (or closed)
//
// exit and uninstall end with a round trip: "still open" after exit means the
// helper did not end.
//
// Hostile peers, on raw sockets (they read nothing until the end):
//   stall <kind> <url>...         sends the request and never reads; prints
//                                 "dropped" once the helper closed the
//                                 connection, "kept" after 60 s
//   announce <count>              <count> connections, each announcing the
//                                 largest message and sending 4 KiB of it;
//                                 "announced", then "dropped <n>" once the
//                                 helper closed them all (or 60 s passed)
//   malformed <count>             <count> connections one after another, each
//                                 sending one malformed message of 64 KiB or
//                                 1 MiB (every 250th 24 MiB) and waiting for
//                                 the helper to close it; "closed <n>"
//   trickle <count> <ms> <rounds> version|request <url>
//                                 <count> connections, each sending a small
//                                 call (getVersion, or a request of <url>)
//                                 every <ms> for <rounds> rounds, opening it
//                                 again whenever the helper closed it;
//                                 "closed <n>": how often it did
//   hold <count> <ms> <url>       <count> connections, each sending a request
//                                 of <url> and keeping it <ms>; "held"
//   hold-until <count> <file> <url>
//                                 the same, kept until <file> exists; "held"
//   flood <count> <entries> <length> <kind>
//                                 <count> connections at once, each sending a
//                                 request of <entries> missing files whose URL
//                                 strings are <length> long, and reading
//                                 nothing; "closed <n>" once the helper closed
//                                 them (or 120 s passed)
//   frames <count> <bytes>        the same with one malformed message each
//   idle <count> <ms>             keeps <count> connections that send nothing
//                                 for <ms>, opening another whenever the
//                                 helper closed one; "connected" once the
//                                 first are, then "closed <n>"
//   versions <count> <frames> <ms>
//                                 keeps <count> connections for <ms>, each
//                                 sending <frames> getVersion calls in one
//                                 send, over and over, and reading every
//                                 reply as it comes; "connected", then
//                                 "answered <n>" (replies) and "closed <n>"
//   slow <count> <bytes> <every> <ms>
//                                 the same, one send each, but taking only
//                                 <bytes> of the replies <every> ms;
//                                 "connected", then "closed <n>"
//   churn <ms> <per second>       connects, sends a getVersion call and hangs
//                                 up, about <per second> times a second for
//                                 <ms>; "churned <n>"
//   half-close <kind> <url>...    sends the request and at once shuts down its
//                                 sending side; prints each message that
//                                 comes back as operate does, and "closed"
//                                 once the helper closed (or "kept" after
//                                 60 s)
//
// "as <uid>" before any command runs it as that user; "timed" before version,
// endpoint, exit, uninstall or a request adds "took <microseconds>" at the
// end, counted from just before it connects.
//
// "done" follows a round trip after the final callback, so any callback sent
// after the final one would show before it. Exit status: 0 when the command
// completed, 2 when the connection was refused or lost, 1 for bad usage.
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/ipc_connection.h"
#include "protocol/final_result.h"
#include "protocol/helper_protocol.h"

namespace {

namespace ipc = platform::ipc;
using namespace std::chrono_literals;

// How long a client waits for an answer: as long as a test may run (ctest
// stops one after 15 minutes), so that a client never outlives its test. A
// client may have its turn only after others of its user, or have its
// request held while its test floods the helper; the tests' own deadlines
// judge how long it was, not this.
constexpr auto kPatience = 15min;

struct Events {
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
  bool closed = false;
};

void print(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// When the command is timed: from just before it connected.
std::optional<std::chrono::steady_clock::time_point> timedFrom;

[[noreturn]] void finish(const std::shared_ptr<ipc::Connection>& connection, int status) {
  connection->invalidate();
  if (timedFrom)
    print("took\t" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - *timedFrom)
                                         .count()));
  std::fflush(stdout);
  ::_exit(status);
}

bool roundTrip(const std::shared_ptr<ipc::RemoteObject>& helperTool) {
  return helperTool->callSync(helper::selector::kGetVersion, {}, kPatience).has_value();
}

// ---- raw peers ----

int rawConnect(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string header(uint32_t length) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
  return bytes;
}

// Whether the helper closed its end within `timeout`; nothing is read, so
// whatever it sent stays unread.
bool closedByHelper(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLRDHUP, 0};
  return ::poll(&entry, 1, static_cast<int>(timeout.count())) == 1 && (entry.revents & (POLLRDHUP | POLLHUP)) != 0;
}

int stall(const char* path, int64_t kind, const std::vector<std::string>& urls) {
  int fd = rawConnect(path);
  if (fd < 0) return 2;
  ipc::Message request{ipc::MessageKind::OneWay, 1, 0, helper::selector::kOperationFiles,
                       {ipc::Value::strings(urls), ipc::Value::objectId(1), kind}};
  auto frame = ipc::encodeFrame(request, ipc::Connection::kDefaultMaxMessageSize, [](const auto&) { return 1; });
  if (!frame || !sendAll(fd, *frame)) return 2;
  print(closedByHelper(fd, 60s) ? "dropped" : "kept");
  return 0;
}

int announce(const char* path, int count) {
  std::vector<int> fds;
  const std::string start = header(ipc::Connection::kDefaultMaxMessageSize) + std::string(4096, '\x01');
  for (int i = 0; i < count; ++i) {
    int fd = rawConnect(path);
    if (fd < 0) return 2;
    // Beyond the connections it lets wait, the helper may have closed this
    // one already: the send then fails, and the close is counted below.
    sendAll(fd, start);
    fds.push_back(fd);
  }
  print("announced");
  int dropped = 0;
  auto end = std::chrono::steady_clock::now() + 60s;
  for (int fd : fds) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (closedByHelper(fd, std::max(left, 0ms))) ++dropped;
  }
  print("dropped\t" + std::to_string(dropped));
  return 0;
}

int malformed(const char* path, int count) {
  int closed = 0;
  for (int i = 0; i < count; ++i) {
    int fd = rawConnect(path);
    if (fd < 0) return 2;
    // An unknown message kind, found only once the whole body is in; now
    // and then one close to the largest a message may be.
    const uint32_t length = i % 250 == 249 ? 24u << 20 : i % 2 == 0 ? 64u << 10 : 1u << 20;
    std::string frame = header(length) + std::string(length, '\xff');
    sendAll(fd, frame);
    char buffer[4096];
    while (::recv(fd, buffer, sizeof(buffer), 0) > 0) {
    }
    ::close(fd);
    ++closed;
  }
  print("closed\t" + std::to_string(closed));
  return 0;
}

std::optional<std::string> requestFrame(uint64_t id, const std::vector<std::string>& urls, int64_t kind) {
  ipc::Message request{ipc::MessageKind::OneWay, id, 0, helper::selector::kOperationFiles,
                       {ipc::Value::strings(urls), ipc::Value::objectId(1), kind}};
  return ipc::encodeFrame(request, ipc::Connection::kDefaultMaxMessageSize, [](const auto&) { return 1; });
}

// The request's messages to its progress object, printed as operate prints
// them; false once something else came.
bool printProgress(std::string_view bytes) {
  while (bytes.size() >= ipc::kFrameHeaderSize) {
    const uint32_t length = ipc::frameBodyLength(reinterpret_cast<const unsigned char*>(bytes.data()));
    if (bytes.size() - ipc::kFrameHeaderSize < length) break;
    auto message = ipc::decodeBody(bytes.substr(ipc::kFrameHeaderSize, length));
    bytes.remove_prefix(ipc::kFrameHeaderSize + length);
    if (!message) return false;
    if (message->kind == ipc::MessageKind::Release) continue;  // the helper let go of the progress object
    const auto& arguments = message->arguments;
    if (message->selector == helper::selector::kProcessed && arguments.size() == 2) {
      print("processed\t" + arguments[0].string() + "\t" + std::to_string(arguments[1].int64()));
    } else if (message->selector == helper::selector::kFinished && !arguments.empty()) {
      print(std::string("finished\t") + (arguments[0].boolean() ? "1" : "0"));
    } else if (message->selector == helper::selector::kInstallFail && !arguments.empty()) {
      print("install-fail\t" + arguments[0].string());
    } else {
      print("unexpected\t" + message->selector);
    }
  }
  return bytes.empty();
}

int halfClose(const char* path, int64_t kind, const std::vector<std::string>& urls) {
  int fd = rawConnect(path);
  if (fd < 0) return 2;
  auto frame = requestFrame(1, urls, kind);
  if (!frame || !sendAll(fd, *frame) || ::shutdown(fd, SHUT_WR) != 0) return 2;
  std::string received;
  char buffer[65536];
  const auto end = std::chrono::steady_clock::now() + 60s;
  bool closed = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) != 1) break;
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    received.append(buffer, static_cast<size_t>(n));
  }
  if (!printProgress(received)) print("malformed");
  print(closed ? "closed" : "kept");
  ::close(fd);
  return 0;
}

std::string versionFrame(uint64_t id) {
  ipc::Message call{ipc::MessageKind::Call, id, 0, helper::selector::kGetVersion, {}};
  return *ipc::encodeFrame(call, ipc::Connection::kDefaultMaxMessageSize, nullptr);
}

int trickle(const char* path, int count, int intervalMs, int rounds, bool request, const std::string& url) {
  std::vector<int> fds(static_cast<size_t>(count), -1);
  int closed = 0;
  uint64_t id = 1;
  for (int round = 0; round < rounds; ++round) {
    for (int& fd : fds) {
      if (fd >= 0 && closedByHelper(fd, 0ms)) {
        ++closed;
        ::close(fd);
        fd = -1;
      }
      if (fd < 0) fd = rawConnect(path);
      if (fd < 0) continue;
      auto frame = request ? requestFrame(id++, {url}, 1) : versionFrame(id++);
      ::send(fd, frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  print("closed	" + std::to_string(closed));
  return 0;
}

// `count` raw connections, each with a request of `url` written; none when
// one cannot connect.
std::vector<int> connectWithRequests(const char* path, int count, const std::string& url) {
  std::vector<int> fds;
  auto frame = requestFrame(1, {url}, 1);
  for (int i = 0; i < count; ++i) {
    int fd = rawConnect(path);
    if (fd < 0) {
      for (int open : fds) ::close(open);
      return {};
    }
    ::send(fd, frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    fds.push_back(fd);
  }
  return fds;
}

int hold(const char* path, int count, int ms, const std::string& url) {
  auto fds = connectWithRequests(path, count, url);
  if (fds.empty()) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  for (int fd : fds) ::close(fd);
  print("held");
  return 0;
}

// As hold(), until `release` exists (ten minutes at most): the helper checks
// a peer against its running executable, so a peer still waiting for a place
// must be there when its turn comes, however busy the machine is.
int holdUntil(const char* path, int count, const std::string& release, const std::string& url) {
  auto fds = connectWithRequests(path, count, url);
  if (fds.empty()) return 2;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (::access(release.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int fd : fds) ::close(fd);
  print("held");
  return 0;
}

// `count` peers at once, each sending `frame` and reading nothing.
int floodWith(const char* path, int count, const std::string& frame) {
  std::atomic<int> closed{0};
  std::vector<std::thread> peers;
  for (int i = 0; i < count; ++i) {
    peers.emplace_back([&] {
      int fd = rawConnect(path);
      if (fd < 0) return;
      sendAll(fd, frame);  // fails once the helper closed it
      if (closedByHelper(fd, 120s)) ++closed;
      ::close(fd);
    });
  }
  for (auto& peer : peers) peer.join();
  print("closed	" + std::to_string(closed.load()));
  return 0;
}

int flood(const char* path, int count, size_t entries, size_t length, int64_t kind) {
  std::vector<std::string> urls;
  const std::string stem = "file:///nonexistent-flood/";
  for (size_t i = 0; i < entries; ++i) {
    std::string number = std::to_string(i);
    urls.push_back(stem + std::string(length - std::min(length, stem.size() + number.size()), 'f') + number);
  }
  auto frame = requestFrame(1, urls, kind);
  if (!frame) return 1;
  return floodWith(path, count, *frame);
}

int frames(const char* path, int count, uint32_t bytes) {
  return floodWith(path, count, header(bytes) + std::string(bytes, '\xff'));
}

// `count` peers for `ms`, each on a thread of its own: `peer` runs on a
// connected socket until the helper closes it or the time is up (it returns
// whether the helper closed it); a peer the helper closed is replaced. Prints
// "connected" once the first are, then "closed <n>".
using Peer = std::function<bool(int fd, std::chrono::steady_clock::time_point end)>;
int keepPeers(const char* path, int count, int ms, const Peer& peer) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::vector<int> first;
  for (int i = 0; i < count; ++i) {
    int fd = rawConnect(path);
    if (fd < 0) return 2;
    first.push_back(fd);
  }
  print("connected");
  std::atomic<int> closed{0};
  std::vector<std::thread> threads;
  for (int fd : first) {
    threads.emplace_back([&, fd]() mutable {
      while (fd >= 0) {
        const bool byHelper = peer(fd, end);
        ::close(fd);
        if (!byHelper) return;
        ++closed;
        fd = std::chrono::steady_clock::now() < end ? rawConnect(path) : -1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  print("closed\t" + std::to_string(closed.load()));
  return 0;
}

bool idlePeer(int fd, std::chrono::steady_clock::time_point end) {
  for (; std::chrono::steady_clock::now() < end;)
    if (closedByHelper(fd, 20ms)) return true;
  return false;
}

// Counts whole frames in what arrives.
struct FrameCounter {
  std::string pending;
  size_t frames = 0;
  void add(const char* bytes, size_t n) {
    pending.append(bytes, n);
    size_t used = 0;
    while (pending.size() - used >= 4) {
      const auto* h = reinterpret_cast<const unsigned char*>(pending.data() + used);
      const size_t length = (size_t{h[0]} << 24) | (size_t{h[1]} << 16) | (size_t{h[2]} << 8) | h[3];
      if (pending.size() - used - 4 < length) break;
      used += 4 + length;
      ++frames;
    }
    pending.erase(0, used);
  }
};

// Sends `batch` over and over (once when `once`) on a thread of its own
// while `read` takes the replies; true when the helper closed the
// connection before `end`.
bool sendingPeer(int fd, std::chrono::steady_clock::time_point end, const std::string& batch, bool once,
                 const std::function<bool(int fd)>& read) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    do {
      if (!sendAll(fd, batch)) return;
    } while (!once && !stop);
  });
  bool byHelper = false;
  while (std::chrono::steady_clock::now() < end) {
    if (!read(fd)) {
      byHelper = true;
      break;
    }
  }
  stop = true;
  // Ends a writer that the helper holds back.
  ::shutdown(fd, SHUT_RDWR);
  writer.join();
  return byHelper;
}

int versions(const char* path, int count, int frames, int ms) {
  std::string batch;
  const std::string one = versionFrame(1);
  for (int i = 0; i < frames; ++i) batch += one;
  std::atomic<size_t> answered{0};
  int status = keepPeers(path, count, ms, [&](int fd, auto end) {
    FrameCounter counter;
    bool closed = sendingPeer(fd, end, batch, false, [&](int fd) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) return true;
      char buffer[64 << 10];
      ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (n > 0) counter.add(buffer, static_cast<size_t>(n));
      return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    });
    answered += counter.frames;
    return closed;
  });
  if (status == 0) print("answered\t" + std::to_string(answered.load()));
  return status;
}

int slow(const char* path, int count, size_t bytes, int everyMs, int ms) {
  std::string batch;
  const std::string one = versionFrame(1);
  for (int i = 0; i < 200000; ++i) batch += one;
  return keepPeers(path, count, ms, [&](int fd, auto end) {
    return sendingPeer(fd, end, batch, true, [&](int fd) {
      if (closedByHelper(fd, std::chrono::milliseconds(everyMs))) return false;
      std::string buffer(bytes, '\0');
      [[maybe_unused]] ssize_t n = ::recv(fd, buffer.data(), bytes, MSG_DONTWAIT);
      return true;
    });
  });
}

int churn(const char* path, int ms, int perSecond) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::milliseconds(ms);
  const std::string call = versionFrame(1);
  size_t churned = 0;
  for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
    // Catches up with the rate asked, a millisecond at a time.
    const auto due = static_cast<size_t>(std::chrono::duration<double>(now - start).count() * perSecond);
    for (; churned < due; ++churned) {
      int fd = rawConnect(path);
      if (fd < 0) continue;
      ::send(fd, call.data(), call.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
    }
    std::this_thread::sleep_for(1ms);
  }
  print("churned\t" + std::to_string(churned));
  return 0;
}

// Runs the rest as `user`, with no supplementary groups.
bool becomeUser(uid_t user) { return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0; }

// A good client's wait: connecting and its version, `count` times.
int probe(const char* path, int count, int pauseMs) {
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto connection = ipc::Connection::connect(path);
    if (!connection) return 2;
    connection->setRemoteInterface(helper::helperProtocolInterface());
    connection->resume();
    const bool answered = roundTrip(connection->remoteObjectProxy());
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    connection->invalidate();
    print(answered ? "waited\t" + std::to_string(waited.count()) : "closed");
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  if (std::string(argv[2]) == "as" && argc >= 5) {
    if (!becomeUser(static_cast<uid_t>(std::atol(argv[3])))) return 1;
    argv[3] = argv[1];
    argv += 2;
    argc -= 2;
  }
  const bool timed = std::string(argv[2]) == "timed" && argc >= 4;
  if (timed) {
    argv[2] = argv[1];
    ++argv;
    --argc;
  }
  const std::string raw = argv[2];
  if (raw == "stall" && argc >= 4) return stall(argv[1], std::atoll(argv[3]), {argv + 4, argv + argc});
  if (raw == "announce" && argc == 4) return announce(argv[1], std::atoi(argv[3]));
  if (raw == "malformed" && argc == 4) return malformed(argv[1], std::atoi(argv[3]));
  if (raw == "trickle" && argc >= 7)
    return trickle(argv[1], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                   std::string(argv[6]) == "request", argc > 7 ? argv[7] : "");
  if (raw == "hold" && argc == 6) return hold(argv[1], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  if (raw == "hold-until" && argc == 6) return holdUntil(argv[1], std::atoi(argv[3]), argv[4], argv[5]);
  if (raw == "flood" && argc == 7)
    return flood(argv[1], std::atoi(argv[3]), std::stoull(argv[4]), std::stoull(argv[5]), std::atoll(argv[6]));
  if (raw == "frames" && argc == 5) return frames(argv[1], std::atoi(argv[3]), static_cast<uint32_t>(std::stoul(argv[4])));
  if (raw == "idle" && argc == 5) return keepPeers(argv[1], std::atoi(argv[3]), std::atoi(argv[4]), idlePeer);
  if (raw == "versions" && argc == 6)
    return versions(argv[1], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (raw == "slow" && argc == 7)
    return slow(argv[1], std::atoi(argv[3]), std::stoul(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (raw == "churn" && argc == 5) return churn(argv[1], std::atoi(argv[3]), std::atoi(argv[4]));
  if (raw == "probe" && argc == 5) return probe(argv[1], std::atoi(argv[3]), std::atoi(argv[4]));
  if (raw == "half-close" && argc >= 5) return halfClose(argv[1], std::atoll(argv[3]), {argv + 4, argv + argc});
  // A long list is read and made a message's value before connecting: the
  // helper drops a peer that asks for nothing for long.
  ipc::Value listed;
  if (raw == "operate-list" && argc == 6) {
    std::vector<std::string> lines;
    std::ifstream in(argv[4]);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    listed = ipc::Value::strings(lines);
  }
  if (timed) timedFrom = std::chrono::steady_clock::now();
  std::string error;
  auto connection = ipc::Connection::connect(argv[1], &error);
  if (!connection) {
    print("refused\t" + error);
    return 2;
  }
  auto events = std::make_shared<Events>();
  connection->setRemoteInterface(helper::helperProtocolInterface());
  connection->setInvalidationHandler([events](const std::string&) {
    std::lock_guard lock(events->mutex);
    events->closed = true;
    events->cv.notify_all();
  });
  connection->resume();
  auto helperTool = connection->remoteObjectProxy();

  // version and endpoint may follow one another on one connection.
  int next = 2;
  for (; next < argc; ++next) {
    const std::string step = argv[next];
    if (step == "version" || step == "endpoint") {
      auto selector = step == "version" ? helper::selector::kGetVersion : helper::selector::kConnectWithEndpoint;
      auto reply = helperTool->callSync(selector, {}, kPatience);
      if (!reply) {
        print("closed");
        finish(connection, 2);
      }
      print(step + "\t" + reply->front().string());
    } else {
      break;
    }
  }
  if (next == argc) finish(connection, 0);
  const std::string command = argv[next];
  // From here on argv[2] is the command.
  argv += next - 2;
  argc -= next - 2;

  if (command == "exit" && argc == 4) {
    helperTool->send(helper::selector::kExitWithCode, {static_cast<int64_t>(std::atoll(argv[3]))});
    // Served after the exit on the helper's side: no answer means it ended.
    print(roundTrip(helperTool) ? "still open" : "closed");
    finish(connection, 0);
  }

  if (command == "uninstall" && argc == 3) {
    helperTool->send(helper::selector::kUninstall, {});
    if (!roundTrip(helperTool)) {
      print("closed");
      finish(connection, 2);
    }
    print("uninstalled");
    finish(connection, 0);
  }

  const bool isListed = command == "operate-list" && argc == 6;
  if (((command == "operate" || command == "operate-silent") && argc >= 4) || isListed) {
    ipc::Value urls = std::move(listed);
    std::string outPath;
    if (isListed) {
      outPath = argv[5];
    } else {
      urls = ipc::Value::strings({argv + 4, argv + argc});
    }
    auto progress = std::make_shared<ipc::ExportedObject>(helper::deleteFilesProgressInterface());
    auto processed = std::make_shared<std::atomic<size_t>>(0);
    progress->on(helper::selector::kProcessed, [isListed, processed](const ipc::Invocation& call) {
      ++*processed;
      if (!isListed) print("processed\t" + call.string(0) + "\t" + std::to_string(call.int64(1)));
    });
    // A long final list comes in parts ahead of the final call.
    auto parts = std::make_shared<helper::FinalResultParts>();
    progress->on(helper::selector::kFinishedPart, [parts](const ipc::Invocation& call) {
      parts->add(call.takeStrings(0));
    });
    progress->on(helper::selector::kFinished, [events, parts, isListed, outPath, processed](const ipc::Invocation& call) {
      auto list = parts->join(call.takeStrings(1));
      if (isListed) {
        std::ofstream out(outPath);
        for (const auto& entry : list) out << entry << '\n';
        print("processed\t" + std::to_string(processed->load()));
        print(std::string("finished\t") + (call.boolean(0) ? "1" : "0") + "\t" + std::to_string(list.size()));
      } else {
        print(std::string("finished\t") + (call.boolean(0) ? "1" : "0"));
        for (const auto& entry : list) print("error\t" + entry);
      }
      std::lock_guard lock(events->mutex);
      events->finished = true;
      events->cv.notify_all();
    });
    progress->on(helper::selector::kInstallFail, [events](const ipc::Invocation& call) {
      print("install-fail\t" + call.string(0));
      std::lock_guard lock(events->mutex);
      events->finished = true;
      events->cv.notify_all();
    });
        ipc::Value receiver = command != "operate-silent" ? ipc::Value(progress) : ipc::Value();
    helperTool->send(helper::selector::kOperationFiles,
                     {std::move(urls), receiver, static_cast<int64_t>(std::atoll(argv[3]))});
    if (command == "operate-silent") {
      // Nothing comes back: the round trip waits for the request to end.
      if (!roundTrip(helperTool)) finish(connection, 2);
      print("done");
      finish(connection, 0);
    }
    std::unique_lock lock(events->mutex);
    events->cv.wait_for(lock, kPatience, [&] { return events->finished || events->closed; });
    bool finished = events->finished;
    lock.unlock();
    if (!finished || !roundTrip(helperTool)) {
      print("closed");
      finish(connection, 2);
    }
    print("done");
    finish(connection, 0);
  }
  return 1;
}
