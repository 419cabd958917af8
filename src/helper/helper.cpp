#include "helper/helper.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <optional>

#include "helper/helper_log.h"
#include "platform/core/memory_return.h"
#include "platform/fs/system_path.h"
#include "platform/privilege/helper_install.h"
#include "platform/resources/plist.h"
#include "protocol/final_result.h"

namespace helper {
namespace {

namespace ipc = platform::ipc;

// Messages larger than this are put to the authority before they are read.
constexpr size_t kLargeMessage = size_t{64} << 10;
// Replies waiting for one peer beyond which the request that sends them waits.
constexpr size_t kQueuedRepliesBound = size_t{1} << 20;

// The progress object of a request: its calls travel back to the client. A
// call that cannot go ends the connection, once, with a line in the log: the
// client then knows the request's end will not come.
class RemoteProgress final : public DeleteFilesProgressProtocol {
 public:
  RemoteProgress(std::shared_ptr<ipc::RemoteObject> remote, std::weak_ptr<ipc::Connection> connection, pid_t pid)
      : remote_(std::move(remote)), connection_(std::move(connection)), pid_(pid) {}
  void installFailWithError(const std::string& error) override {
    delivered(remote_->send(selector::kInstallFail, {error}));
  }
  void processedWithUrl(const std::string& url, int64_t size) override {
    delivered(remote_->send(selector::kProcessed, {url, size}));
  }
  void finishedWithResult(bool result, const std::vector<std::string>& errorFiles) override {
    delivered(sendFinished(*remote_, result, errorFiles));
  }

 private:
  void delivered(bool sent) {
    if (sent || failed_.exchange(true)) return;
    log("cannot report to pid " + std::to_string(pid_) + ": its connection is closed");
    if (auto connection = connection_.lock()) connection->invalidate();
  }

  std::shared_ptr<ipc::RemoteObject> remote_;
  std::weak_ptr<ipc::Connection> connection_;
  pid_t pid_;
  std::atomic<bool> failed_{false};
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
      homes_(settings.homeFolders ? std::move(*settings.homeFolders) : accountHomeFolders()),
      authority_(std::move(authority)),
      serviceManager_(std::move(serviceManager)) {
  auto info = platform::plist::parse(settings.infoPlist);
  const auto* root = info ? &*info : nullptr;
  label_ = infoString(root, "CFBundleIdentifier");
  version_ = infoString(root, "CFBundleVersion");
  authorizedClients_ = authorizedClients(root);
  budget_ = std::make_shared<ipc::MemoryBudget>(settings.memoryBudget);
  if (!listeningSocket.valid()) return;
  listener_ = platform::ipc::Listener::create(
      std::move(listeningSocket), [this](const auto& connection) { return shouldAcceptNewConnection(connection); });
  listener_->setMaxConnections(settings.maxConnections);
  listener_->setMaxConnectionsPerUser(settings.maxConnectionsPerUser, settings.maxConnections);
}

void Helper::run() {
  if (listener_) listener_->resume();
  // A connection pending at start may bring its request in before this step.
  platform::dispatch::mainQueue()->async([this] {
    exitAt_ = platform::dispatch::Clock::now() + timeoutInterval_;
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
  // What waits for the authority keeps counting as its user's, even after
  // the connection has gone.
  exported->on(selector::kUninstall, [this, peer = *peer](const ipc::Invocation& call) {
    auto place = call.connection()->holdTokens();
    if (authorize(peer, "uninstall")) uninstall();
  });
  exported->on(selector::kExitWithCode, [this, peer = *peer](const ipc::Invocation& call) {
    auto place = call.connection()->holdTokens();
    if (authorize(peer, "exit")) exitWithCode(call.int64(0));
  });
  exported->on(selector::kOperationFiles, [this, peer = *peer](const ipc::Invocation& call) {
    auto connection = call.connection();
    auto place = connection->holdTokens();
    const bool large = call.passedGate();
    {
      auto remote = call.object(1);
      RemoteProgress progress(remote, connection, peer.pid);
      if (!handleRequest(peer, call.takeStrings(0), remote ? &progress : nullptr, call.int64(2), large)) {
        // Answered; nothing more is taken from a peer the authority refused.
        connection->invalidate();
        return;
      }
    }
    call.countAsWork();
    // A large list leaves many small blocks free behind it: they go back to
    // the system rather than stay with the process.
    if (large) platform::trimFreedMemory();
  });
  ipc::Connection::Limits limits;
  limits.sendStall = peerBound_;
  limits.idle = peerBound_;
  // One request runs at a time; one more may wait decoded, the rest stays
  // with the peer.
  limits.maxCallsInHand = 2;
  limits.budget = budget_;
  limits.budgetedAbove = kLargeMessage;
  limits.sendWaitAbove = kQueuedRepliesBound;
  connection->setLimits(limits);
  connection->setGate(kLargeMessage, [this, peer = *peer, weak = std::weak_ptr<ipc::Connection>(connection)] {
    auto connection = weak.lock();
    auto place = connection ? connection->holdTokens() : nullptr;
    return connection && admitLargeMessage(peer);
  });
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

bool Helper::handleRequest(const platform::PeerProcess& peer, std::vector<std::string> urls,
                           DeleteFilesProgressProtocol* progress, int64_t kind, bool authorized) {
  requestArrived();
  platform::Refusal refusal;
  if (!authorized) authorized = authorize(peer, "request", &refusal);
  if (authorized) {
    operationFiles(urls, progress, kind);
  } else if (progress) {
    // The client tells its user why, as for a helper it could not install.
    progress->installFailWithError(platform::helper_install::refusalErrorCode(refusal.kind));
  }
  requestEnded(authorized);
  return authorized;
}

bool Helper::admitLargeMessage(const platform::PeerProcess& peer) {
  requestArrived();
  const bool authorized = authorize(peer, "request");
  requestEnded(authorized);
  return authorized;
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

void Helper::requestEnded(bool authorized) {
  platform::dispatch::mainQueue()->async([this, authorized] {
    if (authorized) exitAt_ = platform::dispatch::Clock::now() + timeoutInterval_;
    if (--requestsInHand_ == 0) scheduleExitTimer();
  });
}

void Helper::scheduleExitTimer() {
  auto left = std::max(exitAt_ - platform::dispatch::Clock::now(), platform::dispatch::Clock::duration::zero());
  timer_ = platform::dispatch::Timer::once(platform::dispatch::mainQueue(), left, [this] { timeout(); });
}

}  // namespace helper
