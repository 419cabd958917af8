#include "helper/helper.h"

#include <unistd.h>

#include <atomic>
#include <optional>

#include "helper/account_map.h"
#include "helper/admission.h"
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
// What one connection may hold of small calls and of replies waiting for its
// peer before it reads no more of that peer, and before the request that
// sends the replies waits.
constexpr size_t kHoldBound = size_t{256} << 10;
// Of the memory budget, what large messages leave to what connections hold
// of small ones and of replies: a hold bound, a reply and a final part for
// each place, and more.
constexpr size_t kSmallReserve = size_t{16} << 20;
// How fast a peer must take what waits for it, when more waits than it can
// take at once: in bytes a second, over each peer bound.
constexpr size_t kDrainFloor = size_t{64} << 10;
// Lines about connections and refusals written at most in each interval.
constexpr size_t kLogBurst = 20;
constexpr auto kLogInterval = std::chrono::seconds(10);

// The progress object of a request: its calls travel back to the client. A
// call that cannot go ends the connection, once, with a line in the log: the
// client then knows the request's end will not come.
class RemoteProgress final : public DeleteFilesProgressProtocol {
 public:
  RemoteProgress(std::shared_ptr<ipc::RemoteObject> remote, std::weak_ptr<ipc::Connection> connection, pid_t pid,
                 std::shared_ptr<LogThrottle> log)
      : remote_(std::move(remote)), connection_(std::move(connection)), pid_(pid), log_(std::move(log)) {}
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
    log_->write("cannot report to pid " + std::to_string(pid_) + ": its connection is closed");
    if (auto connection = connection_.lock()) connection->invalidate();
  }

  std::shared_ptr<ipc::RemoteObject> remote_;
  std::weak_ptr<ipc::Connection> connection_;
  pid_t pid_;
  std::shared_ptr<LogThrottle> log_;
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
      endProcess_(std::move(settings.endProcess)),
      connectionLog_(std::make_shared<LogThrottle>("connections", kLogBurst, kLogInterval)),
      refusalLog_(std::make_shared<LogThrottle>("refusals", kLogBurst, kLogInterval)),
      homes_(settings.homeFolders ? std::move(*settings.homeFolders) : accountHomeFolders()),
      authority_(std::move(authority)),
      serviceManager_(std::move(serviceManager)) {
  auto info = platform::plist::parse(settings.infoPlist);
  const auto* root = info ? &*info : nullptr;
  label_ = infoString(root, "CFBundleIdentifier");
  version_ = infoString(root, "CFBundleVersion");
  authorizedClients_ = authorizedClients(root);
  budget_ =
      std::make_shared<ipc::MemoryBudget>(settings.memoryBudget, std::min(kSmallReserve, settings.memoryBudget / 4));
  if (!listeningSocket.valid()) return;
  Admission::Caps caps;
  caps.places = settings.maxConnections;
  caps.perAccount = settings.maxConnectionsPerUser;
  caps.waitingPerAccount = settings.maxWaitingPerUser;
  caps.checksPerAccount = settings.checksPerUser;
  caps.heardWithin = settings.peerBound;
  places_ = PeerPlaces::create(std::move(listeningSocket), caps, AccountMap::fromSystem(), authority_, connectionLog_,
                               [this](const auto& connection, uint64_t place) {
                                 return shouldAcceptNewConnection(connection, place);
                               });
  places_->whenClosedAtExit([this] {
    platform::dispatch::mainQueue()->async([this] {
      if (!closing_ || requestsInHand_ != 0) return;
      exitAt_ = platform::dispatch::Clock::now();
      scheduleExitTimer();
    });
  });
}

void Helper::run() {
  if (places_) places_->resume();
  // A connection pending at start may bring its request in before this step.
  platform::dispatch::mainQueue()->async([this] {
    exitAt_ = platform::dispatch::Clock::now() + timeoutInterval_;
    if (requestsInHand_ == 0) scheduleExitTimer();
  });
  for (;;) platform::dispatch::runMainUntil([] { return false; }, std::chrono::hours(24));
}

void Helper::timeout() {
  // Peers that waited for a place are heard first; newcomers are taken
  // meanwhile, and the requests any of them bring hold the exit off as any
  // request does.
  if (places_) {
    const size_t waiting = places_->waiting();
    if (auto again = places_->exitDue()) {
      if (!closing_) log("exit after hearing " + std::to_string(waiting) + " connections that waited for a place");
      closing_ = true;
      exitAt_ = *again;
      if (requestsInHand_ == 0) scheduleExitTimer();
      return;
    }
  }
  log("timeout when wating for the new request");
  exitWithCode(0);
}

void Helper::exitWithCode(int64_t code) {
  log("exit with code " + std::to_string(code));
  connectionLog_->flush();
  refusalLog_->flush();
  if (endProcess_) endProcess_(static_cast<int>(static_cast<uint64_t>(code) & 0xFF));
}

bool Helper::shouldAcceptNewConnection(const std::shared_ptr<ipc::Connection>& connection,
                                       std::optional<uint64_t> place) {
  // Each entry names one acceptable client.
  std::string reason = "no authorized client";
  std::optional<platform::PeerProcess> peer;
  for (const auto& client : authorizedClients_)
    if ((peer = platform::verifyPeerExecutable(connection->socket(), client, &reason))) break;
  if (!peer) {
    connectionLog_->write("refused connection: " + reason);
    return false;
  }
  auto exported = std::make_shared<ipc::ExportedObject>(helperProtocolInterface());
  exported->on(selector::kConnectWithEndpoint, [this](const ipc::Invocation& call) {
    call.reply({connectWithEndpoint()});
  });
  exported->on(selector::kGetVersion, [this](const ipc::Invocation& call) { call.reply({version_}); });
  // A call that may change anything waits for the authority in hand, holding
  // no thread; a refusal closes its connection.
  auto guarded = [this, place, peer = *peer](const std::string& what, std::function<void(const ipc::Invocation&)> run) {
    return [this, place, peer, what, run = std::move(run)](const ipc::Invocation& call) {
      auto connection = call.connection();
      auto inHand = call.keepInHand();
      call.countAsWork();
      askAuthority(place, peer, what, connection->queue(),
                   [this, place, call, inHand, connection, run](bool yes, const platform::Refusal&) {
                     if (yes && connection->isValid()) run(call);
                     workEnded(place);
                     if (!yes) connection->invalidate();
                   });
    };
  };
  exported->on(selector::kUninstall, guarded("uninstall", [this](const ipc::Invocation&) { uninstall(); }));
  exported->on(selector::kExitWithCode,
               guarded("exit", [this](const ipc::Invocation& call) { exitWithCode(call.int64(0)); }));
  exported->on(selector::kOperationFiles, [this, place, peer = *peer](const ipc::Invocation& call) {
    auto connection = call.connection();
    auto inHand = call.keepInHand();
    call.countAsWork();
    requestArrived();
    const bool large = call.passedGate();
    // A connection that closed while the authority decided has been told
    // nothing will come: its request does not run.
    auto run = [this, place, peer, call, inHand, connection, large](bool yes, const platform::Refusal& refusal) {
      bool ran = false;
      {
        auto remote = call.object(1);
        RemoteProgress progress(remote, connection, peer.pid, connectionLog_);
        finishRequest(call.takeStrings(0), remote ? &progress : nullptr, call.int64(2), yes, refusal,
                      [&] { return ran = connection->isValid(); });
      }
      workEnded(place);
      requestEnded(ran);
      if (!yes) connection->invalidate();
      // A large list leaves many small blocks free behind it: they go back
      // to the system rather than stay with the process.
      if (large) platform::trimFreedMemory();
    };
    if (!large) return askAuthority(place, peer, "request", connection->queue(), std::move(run));
    // Its large message was put to the authority already.
    if (places_ && place) places_->workStarted(*place);
    run(true, {});
  });
  ipc::Connection::Limits limits;
  limits.sendStall = peerBound_;
  limits.drainFloor = kDrainFloor;
  limits.idle = peerBound_;
  // One call at a time; the rest stays with the peer.
  limits.maxCallsInHand = 1;
  limits.holdBound = kHoldBound;
  limits.budget = budget_;
  limits.budgetedAbove = kLargeMessage;
  limits.sendWaitAbove = kHoldBound;
  connection->setLimits(limits);
  connection->setAsyncGate(kLargeMessage, [this, place, peer = *peer, weak = std::weak_ptr<ipc::Connection>(connection)](
                                              std::function<void(bool)> verdict) {
    auto connection = weak.lock();
    if (!connection) return verdict(false);
    requestArrived();
    askAuthority(place, peer, "request", connection->queue(),
                 [this, place, verdict = std::move(verdict)](bool yes, const platform::Refusal&) {
                   // The call it brings is the work: the check alone ends here.
                   workEnded(place);
                   requestEnded(yes);
                   verdict(yes);
                 });
  });
  connection->setExportedObject(std::move(exported));
  connection->setInvalidationHandler([pid = peer->pid, log = connectionLog_](const std::string& reason) {
    if (!reason.empty()) log->write("closed connection of pid " + std::to_string(pid) + ": " + reason);
  });
  connection->resume();
  return true;
}

std::string Helper::connectWithEndpoint() {
  connectionLog_->write("Yes it is in");
  return places_ ? places_->endpoint() : std::string();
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
                           DeleteFilesProgressProtocol* progress, int64_t kind, bool authorized,
                           const std::function<bool()>& start) {
  requestArrived();
  platform::Refusal refusal;
  if (!authorized) authorized = authorize(peer, "request", &refusal);
  bool ran = false;
  finishRequest(urls, progress, kind, authorized, refusal, [&] { return ran = start(); });
  requestEnded(ran);
  return authorized;
}

bool Helper::finishRequest(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress, int64_t kind,
                           bool authorized, const platform::Refusal& refusal, const std::function<bool()>& start) {
  if (authorized && start()) {
    operationFiles(urls, progress, kind);
  } else if (!authorized && progress) {
    // The client tells its user why, as for a helper it could not install.
    progress->installFailWithError(platform::helper_install::refusalErrorCode(refusal.kind));
  }
  return authorized;
}

void Helper::askAuthority(std::optional<uint64_t> place, const platform::PeerProcess& peer, const std::string& what,
                          const platform::dispatch::QueuePtr& queue, platform::Authority::Answer then) {
  auto answer = [log = refusalLog_, pid = peer.pid, what, queue, then = std::move(then)](bool yes,
                                                                                        platform::Refusal refusal) {
    if (!yes) log->write("refused " + what + " of pid " + std::to_string(pid) + ": " + refusal.reason);
    queue->async([then, yes, refusal = std::move(refusal)] { then(yes, refusal); });
  };
  if (places_ && place) return places_->ask(*place, peer, std::move(answer));
  if (!authority_) return answer(false, {platform::Refusal::Kind::unavailable, "no authority"});
  authority_->authorizeAsync(peer, std::move(answer));
}

void Helper::workEnded(std::optional<uint64_t> place) {
  if (places_ && place) places_->workEnded(*place);
}

bool Helper::authorize(const platform::PeerProcess& peer, const std::string& what, platform::Refusal* refusal) {
  platform::Refusal said{platform::Refusal::Kind::unavailable, "no authority"};
  if (authority_ && authority_->authorize(peer, said)) return true;
  refusalLog_->write("refused " + what + " of pid " + std::to_string(peer.pid) + ": " + said.reason);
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
    // Once the exit time has come, a request heard after it does not start
    // the interval again (it has passed once): the exit is looked at anew.
    if (closing_) {
      exitAt_ = platform::dispatch::Clock::now();
    } else if (authorized && exitAt_) {
      exitAt_ = platform::dispatch::Clock::now() + timeoutInterval_;
    }
    if (--requestsInHand_ == 0) scheduleExitTimer();
  });
}

void Helper::scheduleExitTimer() {
  // Only a running helper has an exit timer.
  if (!exitAt_) return;
  auto left = std::max(*exitAt_ - platform::dispatch::Clock::now(), platform::dispatch::Clock::duration::zero());
  timer_ = platform::dispatch::Timer::once(platform::dispatch::mainQueue(), left, [this] { timeout(); });
}

}  // namespace helper
