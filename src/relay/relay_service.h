#pragma once
// RelayService is the relay process com.Vorstane.Sweepora.XPCService: the
// application starts it on first use; it listens on a socket in the user's
// private runtime folder, serves only peers of its own user, makes sure the
// root helper is installed, and forwards each file-operation request to the
// helper over a connection of its own (the helper may have ended after its
// idle time; socket activation starts a fresh one), relaying every callback
// back to the request's own receiver. A request whose helper connection ends
// before its final result ends with finished(false, the files not reported).
//
// One instance per process, made by main(); run() returns when the last
// client has gone, or when none came within the idle time.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_connection.h"
#include "relay/helper_installer.h"

namespace relay {

struct RelayConfig {
  std::string helperSocket;   // where the helper listens
  std::string bundledHelper;  // the helper shipped beside the relay
  std::chrono::milliseconds idleExit = std::chrono::seconds(30);
};

class RelayService : public std::enable_shared_from_this<RelayService> {
 public:
  RelayService(RelayConfig config, std::shared_ptr<HelperInstaller> installer);

  // Serves on the listening socket; returns the process's exit status.
  int run(platform::UniqueFd listeningSocket);

 private:
  bool accept(const std::shared_ptr<platform::ipc::Connection>& client);
  void clientGone();
  void operationFiles(std::vector<std::string> urls, int64_t kind,
                      std::shared_ptr<platform::ipc::RemoteObject> progress);
  // A connection to the helper whose peer is root; null when there is none.
  std::shared_ptr<platform::ipc::Connection> connectToHelper();

  RelayConfig config_;
  std::shared_ptr<HelperInstaller> installer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int clients_ = 0;
  bool hadClient_ = false;
};

}  // namespace relay
