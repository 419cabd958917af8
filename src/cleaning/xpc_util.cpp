/*
 * Keeps a table of outstanding requests by id and routes what the service reports to the receiver
 * stored there. operationFiles() files a request, gets the live connection from currentChannel(),
 * stamps the request with that connection's generation and sends it. Callbacks come back through
 * State::Events, which ignores requests not stamped with its own generation. A request ends when
 * its entry is removed from the table, and the code that removed it tells the receiver after
 * releasing the mutex.
 */
#include "cleaning/xpc_util.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "cleaning/install_error.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "protocol/unreported_files.h"

namespace cleaning {
namespace dispatch = platform::dispatch;

namespace {

// Generations start at 1, so a channel of 0 marks a request that no connection can answer or end
// yet.
struct Request {
  std::shared_ptr<DeleteFilesProgressProtocol> receiver;
  platform::UnreportedFiles unreported;
  uint64_t channel = 0;        // generation of the connection it went out on
};

// What a request's receiver hears, or the printed line when it has none.
void deliverProcessed(const std::shared_ptr<DeleteFilesProgressProtocol>& to, const std::string& url,
                      int64_t size) {
  if (to) return to->processed(url, size);
  std::printf("Deleted file: %s\n", url.c_str());
}

void deliverFinished(const std::shared_ptr<DeleteFilesProgressProtocol>& to, bool result,
                     const std::vector<std::string>& errorFiles) {
  if (to) return to->finished(result, errorFiles);
  std::printf("%s\n", result ? "true" : "false");
}

void deliverInstallFail(const std::shared_ptr<DeleteFilesProgressProtocol>& to, const std::string& error) {
  if (to) return to->installFail(error);
  std::printf("%s\n", error.c_str());
}

}  // namespace

// Shared ownership lets Events hold the state weakly: a callback that comes after the state is
// gone fails to lock it and is dropped, while one already running keeps it alive until it returns.
struct XPCUtil::State : std::enable_shared_from_this<XPCUtil::State> {
  std::string serviceName;
  std::atomic<uint64_t> nextRequestId{1};
  // Local failures are told on a queue of our own, never on the caller's
  // thread, as the connection's callbacks would be.
  dispatch::QueuePtr failureQueue = dispatch::makeSerialQueue("XPCUtil.failures");

  // Where both mutexes are needed, this one is taken first; the opposite order could deadlock. The
  // connector runs under this one alone, so callbacks can still use the table while a connection
  // is being made.
  std::mutex connectMutex;  // one connection attempt at a time
  std::mutex mutex;         // everything below
  XPCServiceConnector connector;
  std::shared_ptr<XPCServiceChannel> channel;
  uint64_t channelGeneration = 0;
  std::unordered_map<uint64_t, Request> requests;

  class Events final : public XPCServiceChannel::Events {
   public:
    Events(std::weak_ptr<State> state, uint64_t generation) : state_(std::move(state)), generation_(generation) {}

    void processed(uint64_t id, const std::string& url, int64_t size) override {
      auto state = state_.lock();
      if (!state) return;
      std::shared_ptr<DeleteFilesProgressProtocol> receiver;
      {
        std::lock_guard lock(state->mutex);
        auto it = state->requests.find(id);
        if (it == state->requests.end() || it->second.channel != generation_) return;
        // Shrinks what an early end will report. With a, b and c requested and a processed, a
        // close delivers finished(false, {b, c}).
        it->second.unreported.markReported(url);
        // Copied out so that the receiver is called without the mutex; it may then start another
        // request from inside its callback.
        receiver = it->second.receiver;
      }
      deliverProcessed(receiver, url, size);
    }

    void finished(uint64_t id, bool result, const std::vector<std::string>& errorFiles) override {
      auto state = state_.lock();
      if (!state) return;
      // Taking the entry makes this the request's one ending: a closed() that follows no longer
      // finds it.
      auto request = state->take(id, generation_);
      if (request) deliverFinished(request->receiver, result, errorFiles);
    }

    void installFail(uint64_t id, const std::string& error) override {
      auto state = state_.lock();
      if (!state) return;
      auto request = state->take(id, generation_);
      if (request) deliverInstallFail(request->receiver, error);
    }

    void closed() override {
      if (auto state = state_.lock()) state->connectionClosed(generation_);
    }

   private:
    std::weak_ptr<State> state_;
    uint64_t generation_;
  };

  // Lookup and removal happen under one lock, so when two endings compete for a request, one gets
  // it and the other gets nothing.
  std::optional<Request> take(uint64_t id, uint64_t generation) {
    std::lock_guard lock(mutex);
    auto it = requests.find(id);
    if (it == requests.end() || it->second.channel != generation) return std::nullopt;
    Request request = std::move(it->second);
    requests.erase(it);
    return request;
  }

  // Ends what was stamped with this generation and leaves the rest. If connection 1 reports its
  // close after 2 has become live, the channel stays and requests stamped 2 go on; those stamped 0
  // still belong to operationFiles().
  void connectionClosed(uint64_t generation) {
    std::vector<Request> ended;
    {
      std::lock_guard lock(mutex);
      if (generation == channelGeneration) channel.reset();
      for (auto it = requests.begin(); it != requests.end();) {
        if (it->second.channel != generation) {
          ++it;
          continue;
        }
        ended.push_back(std::move(it->second));
        it = requests.erase(it);
      }
    }
    // Receivers are called after the lock is released, since one of them may send a new request at
    // once.
    for (const auto& request : ended) deliverFinished(request.receiver, false, request.unreported.remaining());
  }

  // The live connection and its generation; connects when there is none.
  std::pair<std::shared_ptr<XPCServiceChannel>, uint64_t> currentChannel() {
    // Held across the whole attempt: a second thread waits here, then finds the channel made by
    // the first instead of starting another.
    std::lock_guard connecting(connectMutex);
    XPCServiceConnector connect;
    uint64_t generation = 0;
    {
      std::lock_guard lock(mutex);
      if (channel) return {channel, channelGeneration};
      connect = connector;
      // Events needs its number before the connection exists. The number is stored only on
      // success, so a failed attempt leaves it to be used again; connectMutex keeps two attempts
      // from picking the same one.
      generation = channelGeneration + 1;
    }
    auto made = connect ? connect(serviceName, std::make_shared<Events>(weak_from_this(), generation)) : nullptr;
    std::lock_guard lock(mutex);
    if (!made) return {nullptr, 0};
    channel = made;
    channelGeneration = generation;
    return {channel, generation};
  }

  // Ends a request that never reached the service.
  void failLocally(uint64_t id) {
    std::optional<Request> request;
    {
      std::lock_guard lock(mutex);
      auto it = requests.find(id);
      if (it == requests.end()) return;
      request = std::move(it->second);
      requests.erase(it);
    }
    std::printf("XPCService Error: \n");
    // The block owns the request and touches nothing else of the state, so it needs no lock and
    // still works if the client has gone by then.
    failureQueue->async([request = std::move(*request)] {
      deliverFinished(request.receiver, false, request.unreported.remaining());
    });
  }
};

// The instance is never deleted, so no destructor runs at exit while other threads may still be
// using it.
XPCUtil& XPCUtil::main() {
  // A function-local static: made once, safely, whichever thread comes first.
  static XPCUtil* instance = new XPCUtil(platform::Bundle::main().infoString("File Name").value_or(""),
                                         relayServiceConnector());
  return *instance;
}

XPCUtil::XPCUtil(std::string fileName, XPCServiceConnector connector) : state_(std::make_shared<State>()) {
  state_->serviceName = serviceNameFor(fileName);
  state_->connector = std::move(connector);
}

XPCUtil::~XPCUtil() {
  std::shared_ptr<XPCServiceChannel> channel;
  {
    std::lock_guard lock(state_->mutex);
    // Moved out under the lock and disconnected after it, so the channel is not called with the
    // mutex held.
    channel = std::move(state_->channel);
  }
  if (channel) channel->disconnect();
}

std::string XPCUtil::serviceNameFor(std::string_view fileName) {
  if (fileName == "Ostrana") return "com.Quembry.Ostrana.XPCService";
  if (fileName == "Keldrove") return "com.Tarvish.Keldrove.XPCService";
  if (fileName == "Sweepora") return "com.Vorstane.Sweepora.XPCService";
  if (fileName == "Brisvane") return "com.Quembry.Brisvane.XPCService";
  return "";
}

const std::string& XPCUtil::serviceName() const { return state_->serviceName; }

void XPCUtil::operationFiles(const std::vector<std::string>& urls,
                             std::shared_ptr<DeleteFilesProgressProtocol> progress, int64_t kind) {
  const uint64_t id = state_->nextRequestId.fetch_add(1);
  {
    std::lock_guard lock(state_->mutex);
    // Filed before sending, because an answer can arrive before the send call has returned.
    state_->requests.emplace(id, Request{std::move(progress), platform::UnreportedFiles(urls), 0});
  }
  // A connection found dead on sending is dropped and one fresh one is tried.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto [channel, generation] = state_->currentChannel();
    // Failing to connect is final for this request; the second attempt is for a connection that
    // was there but did not take it.
    if (!channel) break;
    {
      // Bound to the connection only while it is still the live one: a
      // connection that closes from here on ends the request itself.
      std::lock_guard lock(state_->mutex);
      auto it = state_->requests.find(id);
      if (it == state_->requests.end()) return;
      if (state_->channel != channel) continue;
      it->second.channel = generation;
    }
    // Once sent, the request is ended by its connection's events. If generation 1 refuses it, the
    // stamp goes back to 0 and the next round connects as generation 2; a second refusal leads to
    // failLocally().
    if (channel->operationFiles(id, urls, kind)) return;
    std::lock_guard lock(state_->mutex);
    auto it = state_->requests.find(id);
    if (it == state_->requests.end()) return;  // its connection's close ended it
    // Unbound before the retry, so that a late close of the dead connection does not end a request
    // about to go out on another.
    it->second.channel = 0;
    // Another thread may already have replaced the channel; its newer one must stay.
    if (state_->channel == channel) state_->channel.reset();
  }
  state_->failLocally(id);
}

// This has no entry in the request table and gets a single attempt. Without a connection, reply
// runs on the caller's thread before this returns.
void XPCUtil::installHelper(std::function<void(bool)> reply) {
  auto [channel, generation] = state_->currentChannel();
  (void)generation;
  if (!channel) {
    std::printf("XPCService Error: \n");
    return reply(false);
  }
  channel->installHelperTool([reply = std::move(reply)](std::optional<std::string> error) {
    // Success is the absence of a code, not a code of zero: a connection that closes first replies
    // "0", which counts as a failure here.
    if (!error) return reply(true);
    std::printf("%s\n", installErrorMessage(*error).c_str());
    reply(false);
  });
}

void XPCUtil::setConnectorForTesting(XPCServiceConnector connector) {
  std::shared_ptr<XPCServiceChannel> old;
  uint64_t generation = 0;
  {
    // Waits for a running attempt to finish, so the old connector cannot install a channel after
    // the swap.
    std::lock_guard connecting(state_->connectMutex);
    std::lock_guard lock(state_->mutex);
    state_->connector = std::move(connector);
    old = std::move(state_->channel);
    generation = state_->channelGeneration;
  }
  // Called with both locks released, because it takes the mutex itself and then calls receivers.
  if (old) state_->connectionClosed(generation);
}

}  // namespace cleaning
