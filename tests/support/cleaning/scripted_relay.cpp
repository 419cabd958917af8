#include "support/cleaning/scripted_relay.h"

#include <optional>

namespace testsupport {

class ScriptedRelay::Channel final : public cleaning::XPCServiceChannel {
 public:
  explicit Channel(ScriptedRelay& relay) : relay_(relay) {}

  bool operationFiles(uint64_t requestId, const std::vector<std::string>& urls, int64_t kind) override {
    if (closed || relay_.refuseSends) return false;
    Request request{requestId, urls, kind};
    {
      std::lock_guard lock(relay_.mutex_);
      relay_.requests_.push_back(request);
    }
    relay_.queue_->async([this, request] { relay_.script_(request, relay_); });
    return true;
  }

  void installHelperTool(std::function<void(std::optional<std::string>)> reply) override {
    relay_.queue_->async([reply = std::move(reply)] { reply(std::nullopt); });
  }

  void disconnect() override {}

  std::atomic<bool> closed{false};

 private:
  ScriptedRelay& relay_;
};

ScriptedRelay::ScriptedRelay(Script script) : script_(std::move(script)) {}

ScriptedRelay::~ScriptedRelay() {
  {
    std::lock_guard lock(mutex_);
    if (channel_) channel_->closed = true;
  }
  queue_->sync([] {});
}

cleaning::XPCServiceConnector ScriptedRelay::connector() {
  return [this](const std::string&, std::shared_ptr<cleaning::XPCServiceChannel::Events> events)
             -> std::shared_ptr<cleaning::XPCServiceChannel> {
    if (refuseConnections) return nullptr;
    ++connections_;
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
    channel_ = std::make_shared<Channel>(*this);
    return channel_;
  };
}

void ScriptedRelay::processed(uint64_t id, const std::string& url, int64_t size) {
  std::lock_guard lock(mutex_);
  queue_->async([events = events_, id, url, size] { events->processed(id, url, size); });
}

void ScriptedRelay::finished(uint64_t id, bool result, std::vector<std::string> errorFiles) {
  std::lock_guard lock(mutex_);
  queue_->async([events = events_, id, result, errorFiles = std::move(errorFiles)] {
    events->finished(id, result, errorFiles);
  });
}

void ScriptedRelay::installFail(uint64_t id, const std::string& error) {
  std::lock_guard lock(mutex_);
  queue_->async([events = events_, id, error] { events->installFail(id, error); });
}

void ScriptedRelay::close() {
  std::lock_guard lock(mutex_);
  if (channel_) channel_->closed = true;
  queue_->async([events = events_] { events->closed(); });
}

std::vector<ScriptedRelay::Request> ScriptedRelay::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

ScriptedRelay::Script helperRemovesAll() {
  return [](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    for (const auto& url : request.urls) relay.processed(request.id, url, 1);
    relay.finished(request.id, true);
  };
}

ScriptedRelay::Script helperFails(std::vector<std::string> failing) {
  return [failing](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    std::vector<std::string> errors;
    for (const auto& url : request.urls) {
      bool fails = false;
      // By the URL's last component: the temporary folder's random name may
      // hold any short text too.
      for (const auto& f : failing) fails |= url.ends_with("/" + f) || url.ends_with("/" + f + "/");
      if (fails)
        errors.push_back(url);
      else
        relay.processed(request.id, url, 1);
    }
    relay.finished(request.id, errors.empty(), errors);
  };
}

}  // namespace testsupport
