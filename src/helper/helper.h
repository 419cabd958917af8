#pragma once
// The one helper object of the root helper tool. It listens on the socket it
// was given, accepts a connection only from its authorised client, asks the
// authority before each file-operation request runs, deletes, shreds or moves
// the request's files with a report for each and one final result, and ends
// the process a while after the last request it let through.
//
// Every exported call that changes anything (a request, uninstall,
// exitWithCode:) is put to the authority first, once, for the process that
// made the connection; getVersion and the endpoint are open to any accepted
// peer. Checks never hold a thread that others share: the call waits without
// one, keeping its connection in hand, and runs on its connection's queue
// when the answer comes, if its client is still there.
//
// Who is served, and when, is its Admission's (see admission.h): peers count
// as their accounts, an account holds at most maxConnectionsPerUser
// connections and has at most maxWaitingPerUser more waiting unread (further
// ones are closed at once), at most maxConnections connections are held
// idle, a connection with a request in hand (at the authority or running)
// never gives up its place, and an account has at most checksPerUser checks
// at the authority at once. Each connection runs one call at a time, reads
// only while what it holds (unread calls, calls in hand, replies waiting for
// its peer) is under a small bound, and holds back what it sends beyond
// that. The bodies of large messages are read only once the authority has
// said yes and within one memory budget shared by all connections, which
// counts everything connections hold. A peer that takes its replies slower
// than a floor rate over peerBound, or has had no request run for that long,
// is dropped, whatever small messages it sends meanwhile. A call the
// authority refuses closes its connection (a request ends with its
// refusal's code first). Every line a peer can cause is rate-limited.
//
// The exit comes timeoutInterval after the last request it let through
// ended, or after it started, when none came. If peers wait for a place
// then, they are heard first: each gets a place as the caps allow and
// peerBound to bring its request; newcomers are taken meanwhile as ever, and
// a request heard then does not start the interval again.
//
// Created by main() and alive until the process ends; run() never returns.
// Each connection's requests run one at a time on that connection's queue;
// the exit timer and the count of requests in hand live on the main queue.
// Tests may create one without a socket and without run() to call its
// operations directly; it then never arms its exit timer, and without an
// endProcess it never ends the process.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "helper/helper_log.h"
#include "helper/peer_places.h"
#include "helper/request_path.h"
#include "helper/service_manager.h"
#include "platform/core/dispatch.h"
#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_connection.h"
#include "platform/ipc/peer_credentials.h"
#include "platform/privilege/authority.h"
#include "protocol/helper_protocol.h"

namespace helper {

struct HelperSettings {
  // The executable's embedded Info.plist (XML). It names the tool
  // ("CFBundleIdentifier"), its version ("CFBundleVersion") and, under
  // "SMAuthorizedClients", the installed files of the clients it serves.
  std::string infoPlist;
  std::chrono::milliseconds timeoutInterval = std::chrono::seconds(30);
  // How long a peer may leave its replies unread, or go without a request
  // of its running while nothing of it is in hand, before it is dropped.
  std::chrono::milliseconds peerBound = std::chrono::seconds(30);
  // Connections held idle; connections of one account; peers of one
  // account waiting unread beyond those; checks of one account at the
  // authority at once.
  size_t maxConnections = 16;
  size_t maxConnectionsPerUser = 4;
  size_t maxWaitingPerUser = 16;
  size_t checksPerUser = 2;
  // Bytes that message bodies, the requests decoded from them and replies
  // waiting for their peers may hold at once, across all connections.
  size_t memoryBudget = size_t{64} << 20;
  // The home folders that requests may neither remove nor move, with every
  // folder that holds one; the password database's when not given.
  std::optional<HomeFolders> homeFolders = std::nullopt;
  // Ends the process with its exit status, for exitWithCode: and the exit
  // timer; the tool's main gives it. Without one the Helper only logs.
  std::function<void(int status)> endProcess = nullptr;
};

class Helper {
 public:
  Helper(platform::UniqueFd listeningSocket, HelperSettings settings,
         std::shared_ptr<platform::Authority> authority, std::shared_ptr<ServiceManager> serviceManager);
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // Starts listening and the exit timer, then runs the main queue for good.
  [[noreturn]] void run();
  // The exit timer's action, on the main queue.
  void timeout();
  // Logs, then ends the process through endProcess.
  void exitWithCode(int64_t code);

  // Configures and resumes a connection of an authorised client; false for
  // any other. `place` names it to the helper's admission, when it came
  // through the helper's own socket.
  bool shouldAcceptNewConnection(const std::shared_ptr<platform::ipc::Connection>& connection,
                                 std::optional<uint64_t> place = std::nullopt);

  // The path of the listening socket.
  std::string connectWithEndpoint();
  const std::string& version() const { return version_; }
  const std::string& label() const { return label_; }
  // Disables the socket unit, removes the service definition, reloads the
  // service manager, then removes the installed executable; stops at the
  // first failure. The process carries on until its exit timer.
  void uninstall();

  // A request as it arrives on a connection: held in hand (no exit timer),
  // put to the authority unless it already said yes (`authorized`), then
  // run if `start` says its client still waits for it. False, after
  // installFailWithError: with the refusal's code, when the authority
  // refused it.
  bool handleRequest(const platform::PeerProcess& peer, std::vector<std::string> urls,
                     DeleteFilesProgressProtocol* progress, int64_t kind, bool authorized,
                     const std::function<bool()>& start);
  // Whether the authority lets `peer` have `what` done; a refusal is logged,
  // and kept in `refusal` when one is given.
  bool authorize(const platform::PeerProcess& peer, const std::string& what,
                 platform::Refusal* refusal = nullptr);
  // Runs a request of kind 1 (delete), 2 (shred) or 4 (move); any other kind
  // ends with false and every URL string.
  void operationFiles(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress, int64_t kind);
  void delteFiles(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress);
  void shredFiles(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress);
  // The result flag and, per file, its new path or, when it failed, its URL
  // string as received.
  std::pair<bool, std::vector<std::string>> moveFiles(const std::vector<std::string>& urls,
                                                      DeleteFilesProgressProtocol* progress);

 private:
  void requestArrived();
  // A request that the authority let through restarts the exit interval;
  // one it refused leaves the exit where it was.
  void requestEnded(bool authorized);
  void scheduleExitTimer();
  // Puts `what` of `peer` to the authority without holding a thread; `then`
  // runs on `queue` with the answer. A refusal is logged.
  void askAuthority(std::optional<uint64_t> place, const platform::PeerProcess& peer, const std::string& what,
                    const platform::dispatch::QueuePtr& queue, platform::Authority::Answer then);
  // What the request of kind `kind` does once the authority has answered.
  bool finishRequest(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress, int64_t kind,
                     bool authorized, const platform::Refusal& refusal, const std::function<bool()>& start);
  void workEnded(std::optional<uint64_t> place);

  std::string label_;
  std::string version_;
  std::vector<std::string> authorizedClients_;
  std::chrono::milliseconds timeoutInterval_;
  std::chrono::milliseconds peerBound_;
  std::function<void(int)> endProcess_;
  std::shared_ptr<LogThrottle> connectionLog_;
  std::shared_ptr<LogThrottle> refusalLog_;
  HomeFolders homes_;
  std::shared_ptr<platform::Authority> authority_;
  std::shared_ptr<ServiceManager> serviceManager_;
  std::shared_ptr<PeerPlaces> places_;
  std::shared_ptr<platform::ipc::MemoryBudget> budget_;
  // Main queue only.
  std::unique_ptr<platform::dispatch::Timer> timer_;
  int requestsInHand_ = 0;
  // Set by run(): no exit timer is armed before.
  std::optional<platform::dispatch::Clock::time_point> exitAt_;
  // The exit time came while peers waited: they are being heard.
  bool closing_ = false;
};

}  // namespace helper
