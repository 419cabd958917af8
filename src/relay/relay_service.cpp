#include "relay/relay_service.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/core/dispatch.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/user_socket.h"
#include "platform/privilege/helper_install.h"
#include "protocol/final_result.h"
#include "protocol/helper_protocol.h"
#include "protocol/relay_protocol.h"
#include "protocol/unreported_files.h"

namespace relay {
namespace {

namespace ipc = platform::ipc;
namespace dispatch = platform::dispatch;
using ipc::Value;

// One request on its way through the helper: what has been reported, the
// front of a final list that came in parts, and whether its final result has
// gone back.
struct Forward {
  std::mutex mutex;
  platform::UnreportedFiles unreported;
  helper::FinalResultParts parts;
  bool done = false;
  std::shared_ptr<ipc::RemoteObject> to;
  std::weak_ptr<ipc::Connection> helper;

  // True for the one caller that ends the request.
  bool end() {
    std::lock_guard lock(mutex);
    if (done) return false;
    done = true;
    return true;
  }
};

}  // namespace

RelayService::RelayService(RelayConfig config, std::shared_ptr<HelperInstaller> installer)
    : config_(std::move(config)), installer_(std::move(installer)) {}

int RelayService::run(platform::UniqueFd listeningSocket) {
  auto self = shared_from_this();
  auto listener = ipc::Listener::create(std::move(listeningSocket),
                                        [self](const std::shared_ptr<ipc::Connection>& c) { return self->accept(c); });
  listener->resume();
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, config_.idleExit, [this] { return hadClient_; })) return 0;
  changed_.wait(lock, [this] { return clients_ == 0; });
  listener->invalidate();
  return 0;
}

bool RelayService::accept(const std::shared_ptr<ipc::Connection>& client) {
  auto uid = platform::peerUserId(client->socket());
  if (!uid || *uid != geteuid()) {
    std::fprintf(stderr, "XPCService: refused a connection from another user\n");
    return false;
  }
  auto self = shared_from_this();
  auto exported = std::make_shared<ipc::ExportedObject>(xpcServiceInterface());
  exported->on(selector::kBundledHelperVersion, [self](const ipc::Invocation& call) {
    call.reply({platform::helper_install::helperVersion(self->config_.bundledHelper).value_or("")});
  });
  exported->on(selector::kInstallHelperTool, [self](const ipc::Invocation& call) {
    dispatch::globalQueue()->async([self, call] { call.reply({self->installer_->ensureInstalled().value_or("")}); });
  });
  exported->on(selector::kConnect, [self](const ipc::Invocation& call) {
    dispatch::globalQueue()->async([self, call] {
      std::string endpoint;
      if (!self->installer_->ensureInstalled()) {
        if (auto helper = self->connectToHelper()) {
          helper->resume();
          if (auto reply = helper->remoteObjectProxy()->callSync(helper::selector::kConnectWithEndpoint, {},
                                                                 std::chrono::seconds(10)))
            endpoint = (*reply)[0].string();
          helper->invalidate();
        }
      }
      call.reply({endpoint});
    });
  });
  exported->on(selector::kDisconnect, [](const ipc::Invocation& call) {
    if (auto connection = call.connection()) connection->invalidate();
  });
  exported->on(selector::kOperationFiles, [self](const ipc::Invocation& call) {
    auto urls = call.strings(0);
    int64_t kind = call.int64(1);
    auto progress = call.object(2);
    dispatch::globalQueue()->async([self, urls = std::move(urls), kind, progress]() mutable {
      self->operationFiles(std::move(urls), kind, std::move(progress));
    });
  });
  client->setExportedObject(exported);
  client->setInvalidationHandler([self](const std::string&) { self->clientGone(); });
  {
    std::lock_guard lock(mutex_);
    clients_ += 1;
    hadClient_ = true;
  }
  changed_.notify_all();
  client->resume();
  return true;
}

void RelayService::clientGone() {
  {
    std::lock_guard lock(mutex_);
    clients_ -= 1;
  }
  changed_.notify_all();
}

std::shared_ptr<ipc::Connection> RelayService::connectToHelper() {
  // Right after an install, socket activation may need a moment.
  std::shared_ptr<ipc::Connection> helper;
  std::string error;
  for (int attempt = 0; attempt < 30 && !helper; ++attempt) {
    helper = ipc::Connection::connect(config_.helperSocket, &error);
    if (!helper) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!helper) {
    std::fprintf(stderr, "XPCService: cannot reach the helper: %s\n", error.c_str());
    return nullptr;
  }
  auto uid = platform::peerUserId(helper->socket());
  if (!uid || *uid != 0) {
    std::fprintf(stderr, "XPCService: the helper's socket is not root's\n");
    return nullptr;
  }
  helper->setRemoteInterface(helper::helperProtocolInterface());
  return helper;
}

void RelayService::operationFiles(std::vector<std::string> urls, int64_t kind,
                                  std::shared_ptr<ipc::RemoteObject> progress) {
  if (!progress) return;
  if (auto code = installer_->ensureInstalled()) {
    progress->send(helper::selector::kInstallFail, {*code});
    return;
  }
  auto helper = connectToHelper();
  if (!helper) {
    helper::sendFinished(*progress, false, urls);
    return;
  }

  auto forward = std::make_shared<Forward>();
  forward->unreported = platform::UnreportedFiles(urls);
  forward->to = progress;
  forward->helper = helper;

  auto receiver = std::make_shared<ipc::ExportedObject>(helper::deleteFilesProgressInterface());
  receiver->on(helper::selector::kProcessed, [forward](const ipc::Invocation& call) {
    {
      std::lock_guard lock(forward->mutex);
      if (forward->done) return;
      forward->unreported.markReported(call.string(0));
    }
    forward->to->send(helper::selector::kProcessed, {call.string(0), call.int64(1)});
  });
  // A list in parts is joined here and goes on in parts of the same bound:
  // the client never sees the front of a list whose end did not come.
  receiver->on(helper::selector::kFinishedPart, [forward](const ipc::Invocation& call) {
    std::lock_guard lock(forward->mutex);
    if (!forward->done) forward->parts.add(call.takeStrings(0));
  });
  receiver->on(helper::selector::kFinished, [forward](const ipc::Invocation& call) {
    if (!forward->end()) return;
    std::vector<std::string> list;
    {
      std::lock_guard lock(forward->mutex);
      list = forward->parts.join(call.takeStrings(1));
    }
    helper::sendFinished(*forward->to, call.boolean(0), list);
    if (auto connection = forward->helper.lock()) connection->invalidate();
  });
  receiver->on(helper::selector::kInstallFail, [forward](const ipc::Invocation& call) {
    if (!forward->end()) return;
    forward->to->send(helper::selector::kInstallFail, {call.string(0)});
    if (auto connection = forward->helper.lock()) connection->invalidate();
  });
  // The helper went away before its final result: what it did not report failed.
  helper->setInvalidationHandler([forward](const std::string&) {
    if (!forward->end()) return;
    std::vector<std::string> left;
    {
      std::lock_guard lock(forward->mutex);
      left = forward->unreported.remaining();
    }
    helper::sendFinished(*forward->to, false, left);
  });
  helper->resume();
  if (!helper->remoteObjectProxy()->send(helper::selector::kOperationFiles,
                                         {Value::strings(urls), Value(receiver), Value(kind)}))
    helper->invalidate();
}

}  // namespace relay
