#include "helper/helper.h"

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "helper/helper_log.h"
#include "platform/fs/system_path.h"
#include "platform/privilege/helper_install.h"
#include "platform/resources/plist.h"

namespace helper {
namespace {

namespace ipc = platform::ipc;

// The progress object of a request: its calls travel back to the client.
class RemoteProgress final : public DeleteFilesProgressProtocol {
 public:
  explicit RemoteProgress(std::shared_ptr<ipc::RemoteObject> remote) : remote_(std::move(remote)) {}
  void installFailWithError(const std::string& error) override { remote_->send(selector::kInstallFail, {error}); }
  void processedWithUrl(const std::string& url, int64_t size) override {
    remote_->send(selector::kProcessed, {url, size});
  }
  void finishedWithResult(bool result, const std::vector<std::string>& errorFiles) override {
    remote_->send(selector::kFinished, {result, ipc::Value::strings(errorFiles)});
  }

 private:
  std::shared_ptr<ipc::RemoteObject> remote_;
};

std::string infoString(const platform::plist::Value* root, std::string_view key) {
  const auto* dict = root ? root->dictionary() : nullptr;
  const auto* value = dict ? dict->string(key) : nullptr;
  return value ? *value : std::string();
}

std::vector<std::string> authorizedClients(const platform::plist::Value* root) {
  std::vector<std::string> paths;
  const auto* dict = root ? root->dictionary() : nullptr;
  const auto* clients = dict ? dict->array("SMAuthorizedClients") : nullptr;
  if (!clients) return paths;
  for (const auto& client : *clients)
    if (const auto* path = client.string()) paths.push_back(*path);
  return paths;
}

}  // namespace

Helper::Helper(platform::UniqueFd listeningSocket, HelperSettings settings,
               std::shared_ptr<platform::Authority> authority, std::shared_ptr<ServiceManager> serviceManager)
    : timeoutInterval_(settings.timeoutInterval),
      peerBound_(settings.peerBound),
      authority_(std::move(authority)),
      serviceManager_(std::move(serviceManager)) {
  auto info = platform::plist::parse(settings.infoPlist);
  const auto* root = info ? &*info : nullptr;
  label_ = infoString(root, "CFBundleIdentifier");
  version_ = infoString(root, "CFBundleVersion");
  authorizedClients_ = authorizedClients(root);
  if (!listeningSocket.valid()) return;
  listener_ = platform::ipc::Listener::create(
      std::move(listeningSocket), [this](const auto& connection) { return shouldAcceptNewConnection(connection); });
  listener_->setMaxConnections(settings.maxConnections);
}

void Helper::run() {
  if (listener_) listener_->resume();
  // A connection pending at start may bring its request in before this step.
  platform::dispatch::mainQueue()->async([this] {
    if (requestsInHand_ == 0) scheduleExitTimer();
  });
  for (;;) platform::dispatch::runMainUntil([] { return false; }, std::chrono::hours(24));
}

void Helper::timeout() {
  log("timeout when wating for the new request");
  exitWithCode(0);
}

void Helper::exitWithCode(int64_t code) {
  log("exit with code " + std::to_string(code));
  std::fflush(stdout);
  // Static destructors must not run under threads that are still working.
  ::_exit(static_cast<int>(static_cast<uint64_t>(code) & 0xFF));
}

bool Helper::shouldAcceptNewConnection(const std::shared_ptr<ipc::Connection>& connection) {
  // Each entry names one acceptable client.
  std::string reason = "no authorized client";
  std::optional<platform::PeerProcess> peer;
  for (const auto& client : authorizedClients_)
    if ((peer = platform::verifyPeerExecutable(connection->socket(), client, &reason))) break;
  if (!peer) {
    log("refused connection: " + reason);
    return false;
  }
  auto exported = std::make_shared<ipc::ExportedObject>(helperProtocolInterface());
  exported->on(selector::kConnectWithEndpoint, [this](const ipc::Invocation& call) {
    call.reply({connectWithEndpoint()});
  });
  exported->on(selector::kGetVersion, [this](const ipc::Invocation& call) { call.reply({version_}); });
  exported->on(selector::kUninstall, [this, peer = *peer](const ipc::Invocation&) {
    if (authorize(peer, "uninstall")) uninstall();
  });
  exported->on(selector::kExitWithCode, [this, peer = *peer](const ipc::Invocation& call) {
    if (authorize(peer, "exit")) exitWithCode(call.int64(0));
  });
  exported->on(selector::kOperationFiles, [this, peer = *peer](const ipc::Invocation& call) {
    auto remote = call.object(1);
    RemoteProgress progress(remote);
    handleRequest(peer, call.strings(0), remote ? &progress : nullptr, call.int64(2));
  });
  ipc::Connection::Limits limits;
  limits.sendStall = peerBound_;
  limits.idle = peerBound_;
  // One request runs at a time; one more may wait decoded, the rest stays
  // with the peer.
  limits.maxCallsInHand = 2;
  connection->setLimits(limits);
  connection->setExportedObject(std::move(exported));
  connection->setInvalidationHandler([pid = peer->pid](const std::string& reason) {
    if (!reason.empty()) log("closed connection of pid " + std::to_string(pid) + ": " + reason);
  });
  connection->resume();
  return true;
}

std::string Helper::connectWithEndpoint() {
  log("Yes it is in");
  return listener_ ? listener_->endpoint() : std::string();
}

void Helper::uninstall() {
  auto removeFile = [](const std::string& path) { return ::unlink(path.c_str()) == 0; };
  const std::string units = platform::systemPath("/etc/systemd/system/" + label_);
  // The service definition goes before the executable, so that nothing is
  // ever left that would start a missing program.
  bool ok = !label_.empty() && serviceManager_ && serviceManager_->disableNow(label_ + ".socket") &&
            removeFile(units + ".socket") && removeFile(units + ".service") && serviceManager_->reload() &&
            removeFile(platform::systemPath("/Library/PrivilegedHelperTools/" + label_));
  if (!ok) printLine("error in uninstalling helper tool");
}

void Helper::handleRequest(const platform::PeerProcess& peer, const std::vector<std::string>& urls,
                           DeleteFilesProgressProtocol* progress, int64_t kind) {
  requestArrived();
  platform::Refusal refusal;
  if (authorize(peer, "request", &refusal)) {
    operationFiles(urls, progress, kind);
  } else if (progress) {
    // The client tells its user why, as for a helper it could not install.
    progress->installFailWithError(platform::helper_install::refusalErrorCode(refusal.kind));
  }
  requestEnded();
}

bool Helper::authorize(const platform::PeerProcess& peer, const std::string& what, platform::Refusal* refusal) {
  platform::Refusal said{platform::Refusal::Kind::unavailable, "no authority"};
  if (authority_ && authority_->authorize(peer, said)) return true;
  log("refused " + what + " of pid " + std::to_string(peer.pid) + ": " + said.reason);
  if (refusal) *refusal = std::move(said);
  return false;
}

void Helper::requestArrived() {
  // Synchronous, so that the timer cannot fire between the request's arrival
  // and its cancellation.
  platform::dispatch::mainQueue()->sync([this] {
    if (requestsInHand_++ == 0 && timer_) {
      timer_->cancel();
      timer_.reset();
    }
  });
}

void Helper::requestEnded() {
  platform::dispatch::mainQueue()->async([this] {
    if (--requestsInHand_ == 0) scheduleExitTimer();
  });
}

void Helper::scheduleExitTimer() {
  timer_ = platform::dispatch::Timer::once(platform::dispatch::mainQueue(), timeoutInterval_, [this] { timeout(); });
}

}  // namespace helper
