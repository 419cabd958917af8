#pragma once
// The one helper object of the root helper tool. It listens on the socket it
// was given, accepts a connection only from its authorised client, asks the
// authority before each file-operation request runs, deletes, shreds or moves
// the request's files with a report for each and one final result, and ends
// the process once no request has been in hand for its timeout interval.
//
// Every exported call that changes anything (a request, uninstall,
// exitWithCode:) is put to the authority first, for the process that made
// the connection; getVersion and the endpoint are open to any accepted peer.
//
// A hostile peer costs a bounded share. At most maxConnections connections
// hold a place; one user holds at most maxConnectionsPerUser of them,
// counting requests still with the authority after their connection closed;
// its further connections wait without a place, and free places go to the
// users holding least. When every place is taken and a user holding none
// waits, the connection of the user holding most that has done least for
// longest gives up its place. Each connection runs one request at a time,
// reads only while what it holds (unread calls, calls in hand, replies
// waiting for its peer) is under a small bound, and holds back what it sends
// beyond that. The bodies of large messages are read only once the authority
// has said yes and within one memory budget shared by all connections,
// which counts everything connections hold. A peer that takes its replies
// slower than a floor rate over peerBound, or has had no request run for
// that long, is dropped, whatever small messages it sends meanwhile. A call
// the authority refuses closes its connection (a request ends with its
// refusal's code first); only requests that were let through restart the
// exit timer. Lines about connections and refusals are rate-limited.
//
// When the exit time comes while connections wait for a place, the helper
// stops accepting (new clients stay in the socket's backlog for the next
// start), takes every waiting connection and exits one peerBound later, or
// after the requests they bring have ended: none is closed unheard.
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
#include "helper/request_path.h"
#include "helper/service_manager.h"
#include "platform/core/dispatch.h"
#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_listener.h"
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
  size_t maxConnections = 16;
  size_t maxConnectionsPerUser = 4;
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

  bool shouldAcceptNewConnection(const std::shared_ptr<platform::ipc::Connection>& connection);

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
  // Asks the authority about a large message of `peer` before its body is
  // read, holding off the exit timer meanwhile.
  bool admitLargeMessage(const platform::PeerProcess& peer);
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
  std::shared_ptr<platform::ipc::Listener> listener_;
  std::shared_ptr<platform::ipc::MemoryBudget> budget_;
  // Main queue only.
  std::unique_ptr<platform::dispatch::Timer> timer_;
  int requestsInHand_ = 0;
  // Set by run(): no exit timer is armed before.
  std::optional<platform::dispatch::Clock::time_point> exitAt_;
  // The exit time came while connections waited: they are being heard.
  bool closing_ = false;
};

}  // namespace helper
