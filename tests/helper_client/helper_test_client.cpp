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
//   operate-silent <kind> <url>   the same request without a progress object
//
// "done" follows a round trip after the final callback, so any callback sent
// after the final one would show before it. Exit status: 0 when the command
// completed, 2 when the connection was refused or lost, 1 for bad usage.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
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
    std::unique_lock lock(events->mutex);
    events->cv.wait_for(lock, 30s, [&] { return events->closed; });
    print(events->closed ? "closed" : "still open");
    lock.unlock();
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
