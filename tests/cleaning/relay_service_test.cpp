/*
 * Runs the relay inside the test process, between the product's client on one socket and a
 * scripted helper on another, and checks how each request ends for the page that sent it. A
 * request travels from XPCUtil to RelayService and on to the helper script; reports and the final
 * result come back the same way and are recorded by a RecordingPage. Both sockets are listening
 * before the client sends, and the client must be gone before the relay's thread can be joined. A
 * separate test covers UnreportedFiles, which works out what is left of a request that was cut
 * short.
 */
#include "relay/relay_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <thread>

#include "cleaning/xpc_util.h"
#include "cleaning_support.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/socket_activation.h"
#include "protocol/final_result.h"
#include "protocol/helper_protocol.h"
#include "protocol/relay_protocol.h"
#include "protocol/unreported_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ipc = platform::ipc;
using cleaningtest::RecordingPage;

// Installs nothing and gives the same answer on every call: nullopt when the helper is in place,
// otherwise the error code the page is expected to hear.
class ScriptedInstaller final : public relay::HelperInstaller {
 public:
  explicit ScriptedInstaller(std::optional<std::string> error) : error_(std::move(error)) {}
  std::optional<std::string> ensureInstalled() override { return error_; }

 private:
  std::optional<std::string> error_;
};

using HelperScript = std::function<void(const ipc::Invocation& request)>;

// A helper that reports the first file of each request and then goes away.
void dropMidway(const ipc::Invocation& call) {
  // The request carries its list of URLs at position 0 and the receiver of the reports at position
  // 1. The list must not be empty, since at(0) throws on an empty one.
  call.object(1)->send(helper::selector::kProcessed, {call.strings(0).at(0), int64_t{1}});
  // No final result is sent before the connection ends, so the relay has to make one itself from
  // what was not reported.
  call.connection()->invalidate();
}

// A final list several times longer than one part of it.
std::vector<std::string> longList() {
  std::vector<std::string> list;
  // Each entry is 119 characters and its index, which comes to about 3.7 million bytes in all. The
  // index makes every entry different, so a lost, doubled or misplaced part shows when the lists
  // are compared.
  for (int i = 0; i < 30000; ++i) list.push_back("/x/Plugins Display/" + std::string(100, 'p') + std::to_string(i));
  return list;
}

// A helper that answers each request with the long list, in parts.
void answerAtLength(const ipc::Invocation& call) { helper::sendFinished(*call.object(1), true, longList()); }

// Serves each connection on the socket with the given script. The caller holds the returned
// listener for as long as the helper should answer, and invalidates it afterwards.
std::shared_ptr<ipc::Listener> scriptedHelper(const std::string& socketPath, HelperScript script) {
  std::string error;
  auto listening = platform::bindListeningSocket(socketPath, &error);
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function has
  // to return one.
  EXPECT_TRUE(listening.valid()) << error;
  auto listener = ipc::Listener::create(std::move(listening), [script](const std::shared_ptr<ipc::Connection>& c) {
    // The handler is in place before the connection resumes, so a request that arrives at once
    // finds it.
    auto exported = std::make_shared<ipc::ExportedObject>(helper::helperProtocolInterface());
    exported->on(helper::selector::kOperationFiles, script);
    c->setExportedObject(exported);
    c->resume();
    return true;
  });
  listener->resume();
  return listener;
}

// The relay in this process, reached by the product's client on its socket.
TEST(RelayService, EndsEveryRequestForItsOwnReceiver) {
  ASSERT_EQ(geteuid(), 0u) << "needs root: the relay accepts only a helper whose socket is root's";
  struct Case {
    const char* name;
    std::optional<std::string> installError;
    HelperScript helper;
    // Selects the expectations for the long list; rows that leave it out get false.
    bool answersAtLength = false;
  } cases[] = {{"helper drops midway", std::nullopt, dropMidway},
               {"install fails", "1021", dropMidway},
               {"final list in parts", std::nullopt, answerAtLength, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir tmp;
    const fs::path run = tmp.makeDir("run");
    // The runtime folder is for its owner alone, as the XDG rules ask of XDG_RUNTIME_DIR.
    fs::permissions(run, fs::perms(0700));
    tmp.makeDir("helper");
    fs::permissions(tmp.path() / "helper", fs::perms(0755));
    const std::string helperSocket = (tmp.path() / "helper/socket").string();
    auto helperListener = scriptedHelper(helperSocket, c.helper);

    std::string error;
    // Bound here and not in the relay's thread: a client that connects before run() has started
    // waits in the socket's queue and is not refused.
    auto listening = platform::bindListeningSocket((run / relay::kServiceName).string(), &error);
    ASSERT_TRUE(listening.valid()) << error;
    auto service = std::make_shared<relay::RelayService>(relay::RelayConfig{helperSocket, ""},
                                                         std::make_shared<ScriptedInstaller>(c.installError));
    // Joined however the case ends: the client goes first and the relay ends.
    std::jthread relayThread([service, fd = std::move(listening)]() mutable { service->run(std::move(fd)); });

    // The client looks for the relay's socket under this variable, so it is set before the first
    // request. It belongs to the whole process and is taken away again at the end of the case.
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", run.c_str(), 1), 0);
    auto client = std::make_unique<cleaning::XPCUtil>("Sweepora", cleaning::relayServiceConnector("/nonexistent"));
    auto page = std::make_shared<RecordingPage>();
    client->operationFiles({"file:///x/one", "file:///x/two"}, page, 1);
    // The long list crosses two connections in parts: minutes under a
    // sanitizer on a busy machine.
    ASSERT_TRUE(cleaningtest::waitFor(
        [&] {
          // The page is filled from other threads, hence the lock. An install failure counts as an
          // end too, or that case would wait the full five minutes.
          std::lock_guard lock(page->inheritedMutex);
          return page->inheritedFinished.size() + page->inheritedInstallFails.size() > 0;
        },
        std::chrono::minutes(5)));
    client.reset();  // disconnects: the relay ends
    relayThread.join();
    unsetenv("XDG_RUNTIME_DIR");
    helperListener->invalidate();

    std::lock_guard lock(page->inheritedMutex);
    if (c.installError) {
      // The code arrives unchanged and is the only thing the page hears, although a helper was
      // listening all the while.
      EXPECT_EQ(page->inheritedInstallFails, std::vector<std::string>{"1021"});
      EXPECT_TRUE(page->inheritedFinished.empty());
      EXPECT_TRUE(page->inheritedProcessed.empty());
    } else if (c.answersAtLength) {
      ASSERT_EQ(page->inheritedFinished.size(), 1u) << "one final result";
      EXPECT_TRUE(page->inheritedFinished[0].first);
      EXPECT_EQ(page->inheritedFinished[0].second, longList()) << "whole and in order";
    } else {
      // The helper reported "one" and went away, so the result is false and lists just "two".
      EXPECT_EQ(page->inheritedProcessed, std::vector<std::string>{"file:///x/one"});
      ASSERT_EQ(page->inheritedFinished.size(), 1u);
      EXPECT_FALSE(page->inheritedFinished[0].first);
      EXPECT_EQ(page->inheritedFinished[0].second, std::vector<std::string>{"file:///x/two"});
    }
  }
}

// What a request whose helper goes away ends with: the entries not reported,
// in the request's order, whether reports come in order, out of it, or twice.
TEST(UnreportedFiles, LeavesWhatWasNotReportedInTheRequestsOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> reports;
    std::vector<std::string> left;
  } cases[] = {
      {"in order", {"a", "b", "c"}, {"d", "a", "e"}},
      {"out of order", {"c", "a", "d"}, {"b", "a", "e"}},
      {"a string sent twice needs two reports", {"a", "b", "a"}, {"c", "d", "e"}},
      {"unknown and surplus reports change nothing", {"x", "e", "e", "a"}, {"b", "c", "d", "a"}},
      {"everything", {"a", "b", "c", "d", "a", "e"}, {}},
  };
  for (const auto& c : cases) {
    // "a" stands in the request twice, first and fifth. One report takes away the earlier one:
    // after a, b and c the rest is d, a, e, and only a second "a" would remove the other.
    platform::UnreportedFiles files({"a", "b", "c", "d", "a", "e"});
    for (const auto& url : c.reports) files.markReported(url);
    EXPECT_EQ(files.remaining(), c.left) << c.name;
    // A copy carries the reports marked so far, not just the original list.
    platform::UnreportedFiles copy = files;
    EXPECT_EQ(copy.remaining(), c.left) << c.name;
  }
}

}  // namespace
