// The product's XPCServiceChannel: an IPC connection to the relay beside the
// application, which is started when it does not answer.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "cleaning/xpc_util.h"
#include "platform/ipc/ipc_connection.h"
#include "platform/ipc/user_socket.h"
#include "protocol/final_result.h"
#include "protocol/helper_protocol.h"
#include "protocol/relay_protocol.h"

namespace cleaning {
namespace {

namespace ipc = platform::ipc;
using ipc::Value;

class RelayChannel final : public XPCServiceChannel {
 public:
  // Null when nothing of ours answers at the socket.
  static std::shared_ptr<RelayChannel> open(const std::string& socketPath, std::shared_ptr<Events> events) {
    auto connection = ipc::Connection::connect(socketPath);
    if (!connection) return nullptr;
    auto uid = platform::peerUserId(connection->socket());
    if (!uid || *uid != geteuid()) return nullptr;
    connection->setRemoteInterface(relay::xpcServiceInterface());
    // Runs after every other callback of the connection: its last event.
    connection->setInvalidationHandler([events](const std::string&) { events->closed(); });
    connection->resume();
    auto proxy = connection->remoteObjectProxy();
    if (!proxy) return nullptr;
    return std::make_shared<RelayChannel>(std::move(connection), std::move(proxy), std::move(events));
  }

  RelayChannel(std::shared_ptr<ipc::Connection> connection, std::shared_ptr<ipc::RemoteObject> proxy,
               std::shared_ptr<Events> events)
      : connection_(std::move(connection)), proxy_(std::move(proxy)), events_(std::move(events)) {}

  ~RelayChannel() override { connection_->invalidate(); }

  bool operationFiles(uint64_t requestId, const std::vector<std::string>& urls, int64_t kind) override {
    // This request's own receiver: its callbacks carry its id and no other.
    auto progress = std::make_shared<ipc::ExportedObject>(helper::deleteFilesProgressInterface());
    std::weak_ptr<Events> events = events_;
    progress->on(helper::selector::kProcessed, [events, requestId](const ipc::Invocation& call) {
      if (auto e = events.lock()) e->processed(requestId, call.string(0), call.int64(1));
    });
    // The front of a long final list; the connection's queue brings the
    // parts and the final call one at a time, in order.
    auto parts = std::make_shared<helper::FinalResultParts>();
    progress->on(helper::selector::kFinishedPart, [parts](const ipc::Invocation& call) {
      parts->add(call.takeStrings(0));
    });
    progress->on(helper::selector::kFinished, [events, requestId, parts](const ipc::Invocation& call) {
      auto list = parts->join(call.takeStrings(1));
      if (auto e = events.lock()) e->finished(requestId, call.boolean(0), list);
    });
    progress->on(helper::selector::kInstallFail, [events, requestId](const ipc::Invocation& call) {
      if (auto e = events.lock()) e->installFail(requestId, call.string(0));
    });
    return proxy_->send(relay::selector::kOperationFiles, {Value::strings(urls), Value(kind), Value(progress)});
  }

  void installHelperTool(std::function<void(std::optional<std::string>)> reply) override {
    auto shared = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(reply));
    proxy_->call(
        relay::selector::kInstallHelperTool, {},
        [shared](const Value::Array& values) {
          const std::string& code = values[0].string();
          (*shared)(code.empty() ? std::nullopt : std::optional<std::string>(code));
        },
        [shared](const std::string&) { (*shared)(std::string("0")); });
  }

  void disconnect() override {
    proxy_->send(relay::selector::kDisconnect, {});
    connection_->invalidate();
  }

 private:
  std::shared_ptr<ipc::Connection> connection_;
  std::shared_ptr<ipc::RemoteObject> proxy_;
  std::shared_ptr<Events> events_;
};

std::string defaultRelayPath(const std::string& serviceName) {
  std::string self = platform::executablePath();
  std::string bin = self.substr(0, self.rfind('/'));
  return bin.substr(0, bin.rfind('/')) + "/libexec/" + serviceName;
}

}  // namespace

XPCServiceConnector relayServiceConnector(std::string relayExecutable) {
  return [relayExecutable](const std::string& serviceName,
                           std::shared_ptr<XPCServiceChannel::Events> events) -> std::shared_ptr<XPCServiceChannel> {
    if (serviceName.empty()) return nullptr;
    const std::string folder = platform::userRuntimeDirectory();
    if (folder.empty()) return nullptr;
    const std::string socketPath = folder + "/" + serviceName;
    if (auto channel = RelayChannel::open(socketPath, events)) return channel;
    const std::string executable = relayExecutable.empty() ? defaultRelayPath(serviceName) : relayExecutable;
    if (!platform::spawnDetached(executable, {})) return nullptr;
    // The relay binds its socket as it starts; give it a few seconds.
    for (int attempt = 0; attempt < 250; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (auto channel = RelayChannel::open(socketPath, events)) return channel;
    }
    return nullptr;
  };
}

}  // namespace cleaning
