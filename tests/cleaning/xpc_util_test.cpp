/*
 * Checks that XPCUtil ends each request exactly once and at the receiver it was sent with, whether
 * the service answers, fails or goes away. Each client reaches a ScriptedRelay through its
 * connector; the script answers by request id, and a RecordingPage notes what arrives, guarded by
 * its mutex because this happens on other threads. Pages are shared pointers and are read only
 * under that lock. Two further tests cover plain lookups, of service names and of install error
 * messages.
 */
#include "cleaning/xpc_util.h"

#include <gtest/gtest.h>

#include <chrono>

#include "cleaning/install_error.h"
#include "cleaning_support.h"

namespace {

using cleaning::XPCUtil;
using cleaningtest::RecordingPage;
using testsupport::ScriptedRelay;
namespace dispatch = platform::dispatch;

// Waits (without the main queue) until the page has heard `count` final results.
bool waitForFinished(const RecordingPage& page, size_t count) {
  // A steady clock, so that a change of the system time neither cuts the wait short nor draws it
  // out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      // Held only for the look at the page and released before the sleep; otherwise the page could
      // not record the result being waited for.
      std::lock_guard lock(page.inheritedMutex);
      // An install failure is an end as well and counts like a final result. The count covers
      // everything the page has heard so far, not just what came since the call.
      if (page.inheritedFinished.size() + page.inheritedInstallFails.size() >= count) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Letter case counts, and a word that is not known gives an empty name, not some default service.
TEST(XPCUtil, ServiceNameByExactEditionWord) {
  EXPECT_EQ(XPCUtil::serviceNameFor("Sweepora"), "com.Vorstane.Sweepora.XPCService");
  EXPECT_EQ(XPCUtil::serviceNameFor("Ostrana"), "com.Quembry.Ostrana.XPCService");
  EXPECT_EQ(XPCUtil::serviceNameFor("Keldrove"), "com.Tarvish.Keldrove.XPCService");
  EXPECT_EQ(XPCUtil::serviceNameFor("Brisvane"), "com.Quembry.Brisvane.XPCService");
  EXPECT_EQ(XPCUtil::serviceNameFor("sweepora"), "");
  EXPECT_EQ(XPCUtil::serviceNameFor(""), "");
}

// The code is compared as a whole: "1021x" is not read as 1021, and whatever has no message of its
// own gets the common one.
TEST(XPCUtil, InstallErrorMessages) {
  EXPECT_EQ(cleaning::installErrorMessage("1021"), "The user canceled a prompt for authorization");
  EXPECT_EQ(cleaning::installErrorMessage("1000"), "A failure when referencing a bundle that doesn't exist");
  for (const char* code : {"1004", "", "abc", "1021x", "-1"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cleaning::installErrorMessage(code), "Unkown Error!");
  }
}

TEST(XPCUtil, OverlappingRequestsReachOnlyTheirOwnReceivers) {
  // The relay answers only once both requests are in, the second one first.
  std::vector<ScriptedRelay::Request> seen;
  // Guards the list of requests, which the script fills while the test's thread goes on sending.
  std::mutex mutex;
  ScriptedRelay relay([&](const ScriptedRelay::Request& request, ScriptedRelay& r) {
    std::lock_guard lock(mutex);
    seen.push_back(request);
    // The first request is held back without an answer, so both are open at the same time.
    if (seen.size() < 2) return;
    // Walked backwards: the second request is reported and ended before the first. A client that
    // matched answers by arrival and not by id would hand them to the wrong page.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      for (const auto& url : it->urls) r.processed(it->id, url, 5);
      r.finished(it->id, true);
    }
    r.processed(9999, "file:///unknown", 1);  // no such request: dropped
  });
  XPCUtil client("Sweepora", relay.connector());
  auto first = std::make_shared<RecordingPage>();
  auto second = std::make_shared<RecordingPage>();
  client.operationFiles({"file:///a", "file:///b"}, first, 1);
  client.operationFiles({"file:///c"}, second, 2);
  ASSERT_TRUE(waitForFinished(*first, 1));
  ASSERT_TRUE(waitForFinished(*second, 1));
  std::lock_guard lock(first->inheritedMutex);
  std::lock_guard lock2(second->inheritedMutex);
  // Each page has its own URLs only, in the order they were reported; neither heard of the unknown
  // one.
  EXPECT_EQ(first->inheritedProcessed, (std::vector<std::string>{"file:///a", "file:///b"}));
  EXPECT_EQ(second->inheritedProcessed, (std::vector<std::string>{"file:///c"}));
  EXPECT_EQ(first->inheritedFinished.size(), 1u);
  EXPECT_EQ(second->inheritedFinished.size(), 1u);
  ASSERT_EQ(relay.requests().size(), 2u);
  EXPECT_EQ(relay.requests()[1].kind, 2);
  EXPECT_NE(relay.requests()[0].id, relay.requests()[1].id);
  // Both requests went over one connection, so the ids alone keep them apart.
  EXPECT_EQ(relay.connections(), 1);
}

// Whichever way the service fails, the client itself must end the request with false and the URLs
// that had no report. If nothing was reported that is all three; after a report of "one" it is
// "two" and "three".
TEST(XPCUtil, EveryRequestEndsOnceWhenTheServiceFails) {
  struct Case {
    const char* name;
    std::function<void(ScriptedRelay&)> setUp;
    std::vector<std::string> expectedLeft;
  };
  const std::vector<std::string> urls{"file:///x/one", "file:///x/two", "file:///x/three"};
  // Reports one file and drops the connection. The first two cases never get as far as this
  // script, since connecting or sending is refused.
  ScriptedRelay::Script dropAfterFirst = [](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    relay.processed(request.id, request.urls[0]);
    relay.close();
    relay.finished(request.id, true);  // after the close: never delivered
  };
  const Case cases[] = {
      {"service unreachable", [](ScriptedRelay& r) { r.refuseConnections = true; }, urls},
      {"send fails", [](ScriptedRelay& r) { r.refuseSends = true; }, urls},
      {"connection drops midway", [](ScriptedRelay&) {}, {"file:///x/two", "file:///x/three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRelay relay(dropAfterFirst);
    // The refusals are set before the client exists, so its first attempt already meets them.
    c.setUp(relay);
    XPCUtil client("Sweepora", relay.connector());
    auto page = std::make_shared<RecordingPage>();
    client.operationFiles(urls, page, 1);
    ASSERT_TRUE(waitForFinished(*page, 1));
    // Leaves time for a second end to arrive, so that the count of one below means once and not
    // just the first so far.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard lock(page->inheritedMutex);
    ASSERT_EQ(page->inheritedFinished.size(), 1u);
    EXPECT_FALSE(page->inheritedFinished[0].first);
    EXPECT_EQ(page->inheritedFinished[0].second, c.expectedLeft);
  }
}

// The script ends each request and then closes, so a client that held on to its old connection
// would lose the second request.
TEST(XPCUtil, ConnectsAgainAfterTheServiceHasGone) {
  ScriptedRelay relay([](const ScriptedRelay::Request& request, ScriptedRelay& r) {
    r.finished(request.id, true);
    r.close();
  });
  XPCUtil client("Sweepora", relay.connector());
  auto page = std::make_shared<RecordingPage>();
  client.operationFiles({"file:///a"}, page, 1);
  ASSERT_TRUE(waitForFinished(*page, 1));
  // Whether or not the close has been taken in yet, the next request goes
  // out on a fresh connection.
  client.operationFiles({"file:///b"}, page, 1);
  // The same page receives both results, hence a count of two.
  ASSERT_TRUE(waitForFinished(*page, 2));
  // One connection for each request; the result of the second is true, so it was answered and not
  // ended by the lost connection.
  EXPECT_EQ(relay.connections(), 2);
  std::lock_guard lock(page->inheritedMutex);
  EXPECT_TRUE(page->inheritedFinished.back().first);
}

// An install failure is final for its request: the true result sent right after it under the same
// id must not reach the page.
TEST(XPCUtil, InstallFailureEndsTheRequest) {
  ScriptedRelay relay([](const ScriptedRelay::Request& request, ScriptedRelay& r) {
    r.installFail(request.id, "1021");
    r.finished(request.id, true);  // after the end: dropped
  });
  XPCUtil client("Sweepora", relay.connector());
  auto page = std::make_shared<RecordingPage>();
  client.operationFiles({"file:///a"}, page, 1);
  ASSERT_TRUE(waitForFinished(*page, 1));
  // Gives the late result time to arrive, if it were let through, before the page is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::lock_guard lock(page->inheritedMutex);
  EXPECT_EQ(page->inheritedInstallFails, std::vector<std::string>{"1021"});
  EXPECT_TRUE(page->inheritedFinished.empty());
}

}  // namespace
