#pragma once
// XPCUtil is the application's one client of the privileged-operations
// service (the relay beside the application, which installs the root helper
// tool and forwards requests to it). Every delete, shred or move request with
// root rights goes through operationFiles().
//
// The one instance is made by main() on first use, from any thread, and lives
// until the process ends; its connection to the service is made on the first
// request and made again on the next request after it has gone. Every request
// carries an id and its own receiver: callbacks of one request never reach
// another's receiver. Each request ends exactly once for its receiver, with
// finished() or installFail(): a request that cannot be sent, or whose
// connection closes first, ends with finished(false, the URL strings not yet
// reported as processed). Callbacks arrive on the connection's queue (local
// failures on a queue of the client's own), never on the caller's thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/delete_files_progress_protocol.h"
#include "cleaning/xpc_service_channel.h"

namespace cleaning {

class XPCUtil {
 public:
  using operaKind = OperaKind;

  // The shared instance; its service name comes from Info.plist "File Name".
  static XPCUtil& main();

  XPCUtil(std::string fileName, XPCServiceConnector connector);
  ~XPCUtil();
  XPCUtil(const XPCUtil&) = delete;
  XPCUtil& operator=(const XPCUtil&) = delete;

  // The service of an edition, by exact comparison; "" for an unknown one.
  static std::string serviceNameFor(std::string_view fileName);
  const std::string& serviceName() const;

  // Sends one request and returns at once. `urls` go unchanged; a request
  // without a receiver has its callbacks printed.
  void operationFiles(const std::vector<std::string>& urls,
                      std::shared_ptr<DeleteFilesProgressProtocol> progress, int64_t kind);

  // Asks the service to install the helper tool; `reply` gets true on success.
  // A failure is printed with its message.
  void installHelper(std::function<void(bool)> reply);

  // Tests: connect through `connector` from now on, dropping the current
  // connection (its requests end as if it had closed).
  void setConnectorForTesting(XPCServiceConnector connector);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The product's connector: the relay executable beside the application,
// reached on its socket and started when it does not answer; tests name a
// relay of their own.
XPCServiceConnector relayServiceConnector(std::string relayExecutable = "");

}  // namespace cleaning
