#pragma once
// A relay in the test process, standing in for the privileged-operations
// service. Each request goes to `script`, which answers through the events
// it is given; events are delivered one by one on the channel's own queue,
// like the real connection's. Hand connector() to
// cleaning::XPCUtil::setConnectorForTesting (PageFixture::useRelay does).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cleaning/xpc_service_channel.h"
#include "platform/core/dispatch.h"

namespace testsupport {

class ScriptedRelay {
 public:
  struct Request {
    uint64_t id;
    std::vector<std::string> urls;
    int64_t kind;
  };
  using Script = std::function<void(const Request&, ScriptedRelay&)>;

  explicit ScriptedRelay(Script script);
  // Waits until the scripts and events queued so far have run: they reach
  // into the relay. A request that comes later is refused.
  ~ScriptedRelay();

  cleaning::XPCServiceConnector connector();

  // For scripts: queue one event for the connection.
  void processed(uint64_t id, const std::string& url, int64_t size = 0);
  void finished(uint64_t id, bool result, std::vector<std::string> errorFiles = {});
  void installFail(uint64_t id, const std::string& error);
  void close();

  std::vector<Request> requests() const;
  int connections() const { return connections_.load(); }
  bool refuseConnections = false;
  bool refuseSends = false;

 private:
  class Channel;
  Script script_;
  platform::dispatch::QueuePtr queue_ = platform::dispatch::makeSerialQueue("scripted-relay");
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::shared_ptr<cleaning::XPCServiceChannel::Events> events_;
  std::shared_ptr<Channel> channel_;
  std::atomic<int> connections_{0};
};

// Scripts.
ScriptedRelay::Script helperRemovesAll();
// Fails the URLs whose last component is one of `failing` (as encoded).
ScriptedRelay::Script helperFails(std::vector<std::string> failing);

}  // namespace testsupport
