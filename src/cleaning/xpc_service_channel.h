#pragma once
// One connection to the privileged-operations service (the relay), as XPCUtil
// sees it. The product's channel speaks the IPC protocol to the relay process;
// tests plug in a scripted one.
//
// A channel is made by a connector, which starts the service when it is not
// running. Its events arrive one at a time on the connection's own queue, in
// the order the service sent them, and closed() is always the last one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cleaning {

class XPCServiceChannel {
 public:
  // The service's callbacks, each for the request with that id.
  class Events {
   public:
    virtual ~Events() = default;
    virtual void processed(uint64_t requestId, const std::string& url, int64_t size) = 0;
    virtual void finished(uint64_t requestId, bool result, const std::vector<std::string>& errorFiles) = 0;
    virtual void installFail(uint64_t requestId, const std::string& error) = 0;
    // The connection is gone; nothing more arrives.
    virtual void closed() = 0;
  };

  virtual ~XPCServiceChannel() = default;

  // Sends `operationFilesWithUrls:kind:`. False when it could not be sent.
  virtual bool operationFiles(uint64_t requestId, const std::vector<std::string>& urls, int64_t kind) = 0;
  // Sends `installHelperToolWithReply:`; the reply carries the decimal error
  // code, or nothing on success. A connection that closes first replies "0".
  virtual void installHelperTool(std::function<void(std::optional<std::string> error)> reply) = 0;
  // Sends `disconnect`: the service may end once every client has gone.
  virtual void disconnect() = 0;
};

// Connects to the service of the given name, starting it when needed. Null
// when the service cannot be reached. The channel keeps `events` alive for as
// long as it can deliver them.
using XPCServiceConnector = std::function<std::shared_ptr<XPCServiceChannel>(
    const std::string& serviceName, std::shared_ptr<XPCServiceChannel::Events> events)>;

}  // namespace cleaning
