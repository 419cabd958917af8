// The helper's places as users see them: when every place is taken, a user
// that holds none is served within seconds, whatever the others do; a storm
// of connections neither keeps a good client waiting nor floods the log; and
// a client that waits for a place when the helper's exit time comes is
// answered before the helper ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "helper_process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helpertest::ClientProcess;
using helpertest::kOtherUser;
using helpertest::runClient;
using helpertest::urlOf;
using helpertest::waitFor;
using namespace std::chrono_literals;

namespace {

constexpr size_t kMaxConnections = SWEEPORA_HELPER_TEST_MAX_CONNECTIONS;
const std::string kShare = std::to_string(SWEEPORA_HELPER_TEST_MAX_PER_USER);
// What a good client may wait under churn beyond its wait without it, in
// churn connections: far below the listening socket's backlog (4096), which
// it would wait behind if peers were taken in no faster than their work.
constexpr double kChurnMargin = 500;

std::string user(uid_t uid) { return std::to_string(uid); }

// A good client of `uid`: its version, then a delete. How long the helper
// took to serve them, from each client's connecting (the starts of the
// client processes left out).
std::chrono::microseconds serve(const testsupport::TempDir& dir, const std::string& socket, uid_t uid) {
  auto file = dir.writeFile("good/file-" + user(uid), "x");
  std::chrono::microseconds took{0};
  auto timed = [&](std::vector<std::string> lines) {
    if (!lines.empty() && lines.back().rfind("took\t", 0) == 0) {
      took += std::chrono::microseconds(std::stol(lines.back().substr(5)));
      lines.pop_back();
    } else {
      ADD_FAILURE() << "no time: " << testing::PrintToString(lines);
    }
    return lines;
  };
  EXPECT_EQ(timed(runClient(socket, {"as", user(uid), "timed", "version"}).lines),
            std::vector<std::string>{"version\t1.0"});
  EXPECT_EQ(timed(runClient(socket, {"as", user(uid), "timed", "operate", "1", urlOf(file)}).lines),
            (std::vector<std::string>{"processed\t" + urlOf(file) + "\t1", "finished\t1", "done"}));
  EXPECT_FALSE(fs::exists(file));
  return took;
}

// The waits a probe of `count` good clients printed, shortest first.
std::vector<long> probeWaits(const std::string& socket, int count) {
  std::vector<long> waits;
  auto probe = runClient(socket, {"probe", std::to_string(count), "50"});
  for (const auto& line : probe.lines)
    if (line.rfind("waited\t", 0) == 0) waits.push_back(std::stol(line.substr(7)));
  EXPECT_EQ(waits.size(), static_cast<size_t>(count)) << testing::PrintToString(probe.lines);
  std::sort(waits.begin(), waits.end());
  return waits;
}

long medianOf(const std::vector<long>& sorted) { return sorted.empty() ? 0 : sorted[sorted.size() / 2]; }

size_t linesStartingWith(const std::string& text, const std::string& prefix) {
  size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

}  // namespace

// Four users, each with more peers than its share, fill every place and
// keep trying: a fifth user's good client is served within 5 s. The peer
// bound is long, so that no one is dropped for idleness meanwhile.
TEST(FairPlaces, AUserHoldingNoPlaceIsServedWithinFiveSecondsWhateverFourOthersDo) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be five users";
  const uid_t others[] = {kOtherUser, kOtherUser - 1, kOtherUser - 2, kOtherUser - 3};
  const uid_t good = kOtherUser - 4;
  const std::string lasting = "30000";
  const struct Case {
    const char* name;
    bool heldByTheAuthority;
    std::vector<std::string> command;
  } cases[] = {
      {"idle, connecting again when dropped", false, {"idle", kShare, lasting}},
      {"flooding small calls", false, {"versions", kShare, "200000", lasting}},
      {"reading their replies slowly", false, {"slow", kShare, "2048", "50", lasting}},
      {"requests with the authority", true, {"hold", kShare, lasting, "file:///nonexistent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    auto helper =
        helpertest::startHelper(dir, {"SWEEPORA_HELPER_PEER_BOUND_MS=30000", "SWEEPORA_HELPER_EXIT_MS=60000"});
    ASSERT_TRUE(helper->started());
    std::vector<std::unique_ptr<ClientProcess>> peers;
    for (uid_t uid : others) {
      if (c.heldByTheAuthority) dir.writeFile("authority-hold-" + user(uid));
      std::vector<std::string> arguments = {"as", user(uid)};
      arguments.insert(arguments.end(), c.command.begin(), c.command.end());
      peers.push_back(std::make_unique<ClientProcess>(helper->socketPath(), arguments));
    }
    // Every place taken (the listening socket besides).
    ASSERT_TRUE(waitFor([&] { return helper->socketCount() >= 1 + kMaxConnections; }, 30s)) << helper->socketCount();

    const auto waited = serve(dir, helper->socketPath(), good);
    std::printf("[ figure   ] four users %s: a fifth user's client served in %lld ms\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    EXPECT_LT(waited, 5s);
    for (uid_t uid : others) fs::remove(dir.path() / ("authority-hold-" + user(uid)));
  }
}

// Thousands of connections a second, from a client the helper serves (each
// taken, then gone) and from an executable it refuses: a good client is
// served at once (the churn adds less than 50 ms to what it waits on this
// machine as loaded as it is), and the log counts what it leaves out.
TEST(FairPlaces, UnderChurnAGoodClientIsServedAtOnceAndTheLogStaysShort) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be other users";
  testsupport::TempDir dir;
  // Connections are no requests: they would not keep it from its exit meanwhile.
  auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_EXIT_MS=600000"});
  ASSERT_TRUE(helper->started());
  // A copy of the client is not the client the helper serves.
  const fs::path stranger = dir.path() / "stranger";
  fs::copy_file(SWEEPORA_HELPER_TEST_CLIENT, stranger);
  fs::permissions(stranger, fs::perms(0755));

  const auto quiet = probeWaits(helper->socketPath(), 20);
  const auto start = std::chrono::steady_clock::now();
  const std::string lasting = "6000";
  ClientProcess served(helper->socketPath(), {"as", user(kOtherUser), "churn", lasting, "3000"});
  ClientProcess refused(helper->socketPath(), {"as", user(kOtherUser - 1), "churn", lasting, "3000"},
                        stranger.string());
  std::this_thread::sleep_for(1s);
  const auto waits = probeWaits(helper->socketPath(), 20);
  auto servedLines = served.wait().lines;
  auto refusedLines = refused.wait().lines;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  ASSERT_EQ(servedLines.size(), 1u) << testing::PrintToString(servedLines);
  ASSERT_EQ(refusedLines.size(), 1u) << testing::PrintToString(refusedLines);
  const size_t churned = std::stoul(servedLines[0].substr(servedLines[0].find('\t') + 1)) +
                         std::stoul(refusedLines[0].substr(refusedLines[0].find('\t') + 1));
  ASSERT_FALSE(waits.empty());
  const std::string log = helper->log();
  const size_t connectionLines =
      linesStartingWith(log, "refused connection") + linesStartingWith(log, "closed connection");
  const double rate = static_cast<double>(churned) / seconds;
  std::printf("[ figure   ] churn of %.0f connections a second: a good client waited %ld us (median), %ld us at "
              "most, against %ld us without it; %zu lines about connections\n",
              rate, medianOf(waits), waits.back(), medianOf(quiet), connectionLines);
  // Served at once: ahead of the churn's backlog, not behind it. Both the
  // margin and the backlog are counted in churn connections at the rate
  // this run achieved, so a loaded machine moves them alike.
  ASSERT_GT(rate, 0.0);
  const auto churnConnections = [&](double count) { return static_cast<long>(count / rate * 1e6); };
  EXPECT_LT(medianOf(waits), 2 * medianOf(quiet) + churnConnections(kChurnMargin)) << "served at once";
  EXPECT_LT(connectionLines, 100u) << "a count, not a line per connection";
  // Written when its interval ends.
  EXPECT_TRUE(
      waitFor([&] { return helper->log().find(" more lines about connections in ") != std::string::npos; }, 30s))
      << helper->log().substr(0, 2000);
}

// The helper's exit time comes while a client waits for its user's place:
// its request is heard and answered before the helper ends.
TEST(FairPlaces, AClientWaitingForAPlaceIsAnsweredBeforeTheHelperExits) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be other users";
  testsupport::TempDir dir;
  // It never drops a peer here. Its exit interval is also how long the
  // keeper's request has to come after the start, however busy the machine.
  auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_PEER_BOUND_MS=600000", "SWEEPORA_HELPER_EXIT_MS=20000"});
  ASSERT_TRUE(helper->started());
  // A request that the authority holds keeps the helper from ending while
  // the places fill.
  const uid_t keeper = kOtherUser - 1;
  auto hold = dir.writeFile("authority-hold-" + user(keeper));
  auto kept = dir.writeFile("kept", "x");
  ClientProcess keeping(helper->socketPath(), {"as", user(keeper), "operate", "1", urlOf(kept)});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path() / "authority-waiting"); }, 30s));
  // Another user's share, taken by connections that do nothing.
  ClientProcess idle(helper->socketPath(), {"as", user(kOtherUser), "idle", kShare, "600000"});
  ASSERT_TRUE(idle.waitForLine("connected", 30s));
  const size_t taken = 1 + 1 + std::stoul(kShare);  // listening, keeper, idle
  ASSERT_TRUE(waitFor([&] { return helper->socketCount() >= taken; }, 30s)) << helper->socketCount();
  // One more of that user waits, with its request.
  auto file = dir.writeFile("queued", "x");
  ClientProcess queued(helper->socketPath(), {"as", user(kOtherUser), "operate", "1", urlOf(file)});
  ASSERT_TRUE(waitFor([&] { return helper->socketCount() > taken; }, 30s)) << helper->socketCount();

  // The last request in hand ends: the exit time comes while it waits.
  fs::remove(hold);
  EXPECT_EQ(keeping.wait().lines,
            (std::vector<std::string>{"processed\t" + urlOf(kept) + "\t1", "finished\t1", "done"}));
  EXPECT_EQ(queued.wait().lines,
            (std::vector<std::string>{"processed\t" + urlOf(file) + "\t1", "finished\t1", "done"}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(helper->waitExit(60s), 0);
  EXPECT_NE(helper->log().find("timeout when wating for the new request\nexit with code 0\n"), std::string::npos)
      << helper->log();
}
