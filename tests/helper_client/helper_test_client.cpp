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
//   uninstall                     uninstalled, once a round trip shows it ran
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
//
// "done" follows a round trip after the final callback, so any callback sent
// after the final one would show before it. Exit status: 0 when the command
// completed, 2 when the connection was refused or lost, 1 for bad usage.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ipc/ipc_connection.h"
#include "protocol/helper_protocol.h"

namespace {

namespace ipc = platform::ipc;
using namespace std::chrono_literals;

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

[[noreturn]] void finish(const std::shared_ptr<ipc::Connection>& connection, int status) {
  connection->invalidate();
  std::fflush(stdout);
  ::_exit(status);
}

bool roundTrip(const std::shared_ptr<ipc::RemoteObject>& helperTool) {
  return helperTool->callSync(helper::selector::kGetVersion, {}, 30s).has_value();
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
    if (fd < 0 || !sendAll(fd, start)) return 2;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const std::string raw = argv[2];
  if (raw == "stall" && argc >= 4) return stall(argv[1], std::atoll(argv[3]), {argv + 4, argv + argc});
  if (raw == "announce" && argc == 4) return announce(argv[1], std::atoi(argv[3]));
  if (raw == "malformed" && argc == 4) return malformed(argv[1], std::atoi(argv[3]));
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
      auto reply = helperTool->callSync(selector, {}, 30s);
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
    if (!roundTrip(helperTool)) finish(connection, 2);
    print("uninstalled");
    finish(connection, 0);
  }

  if ((command == "operate" || command == "operate-silent") && argc >= 4) {
    std::vector<std::string> urls(argv + 4, argv + argc);
    auto progress = std::make_shared<ipc::ExportedObject>(helper::deleteFilesProgressInterface());
    progress->on(helper::selector::kProcessed, [](const ipc::Invocation& call) {
      print("processed\t" + call.string(0) + "\t" + std::to_string(call.int64(1)));
    });
    progress->on(helper::selector::kFinished, [events](const ipc::Invocation& call) {
      print(std::string("finished\t") + (call.boolean(0) ? "1" : "0"));
      for (const auto& entry : call.strings(1)) print("error\t" + entry);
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
    ipc::Value receiver = command == "operate" ? ipc::Value(progress) : ipc::Value();
    helperTool->send(helper::selector::kOperationFiles,
                     {ipc::Value::strings(urls), receiver, static_cast<int64_t>(std::atoll(argv[3]))});
    if (command == "operate-silent") {
      // Nothing comes back: the round trip waits for the request to end.
      if (!roundTrip(helperTool)) finish(connection, 2);
      print("done");
      finish(connection, 0);
    }
    std::unique_lock lock(events->mutex);
    events->cv.wait_for(lock, 60s, [&] { return events->finished || events->closed; });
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
