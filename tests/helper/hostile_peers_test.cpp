// The test build of the helper as a real process under peers that try to
// starve it or to make it grow: authorised test clients that never read,
// that announce the largest message and stall, or that send malformed ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "helper_process.h"
#include "platform/fs/url.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helpertest::ClientProcess;
using helpertest::HelperProcess;
using helpertest::kOtherUser;
using helpertest::runClient;
using helpertest::urlOf;
using helpertest::waitFor;
using namespace std::chrono_literals;

namespace {

constexpr auto kPeerBound = std::chrono::milliseconds(SWEEPORA_HELPER_TEST_PEER_BOUND_MS);
constexpr int kMaxConnections = SWEEPORA_HELPER_TEST_MAX_CONNECTIONS;
const std::string kShare = std::to_string(SWEEPORA_HELPER_TEST_MAX_PER_USER);
// The most the helper may ever hold resident, at its peak.
constexpr long kPeakBoundKiB = 128 * 1024;
// What the helper may hold resident, whatever its peers send. A sanitizer's
// allocator keeps freed memory in quarantine and has shadow memory of its
// own: under one only the serving is checked, with a smaller flood, as its
// slowness would otherwise outlast the clients' patience.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kResidentBoundKiB = 0;
constexpr int kMalformed = 100;
#else
constexpr long kResidentBoundKiB = 64 * 1024;
constexpr int kMalformed = 1000;
#endif

void expectSmall(std::optional<long> residentKiB) {
  ASSERT_TRUE(residentKiB) << "the helper is still running";
  if (kResidentBoundKiB > 0) {
    EXPECT_LT(*residentKiB, kResidentBoundKiB);
  }
}

class HostilePeers : public helpertest::RunningHelper {
 protected:
  // A good client's version and delete go through.
  void expectServed() {
    auto file = dir_.writeFile("good/file", "x");
    EXPECT_EQ(runClient(socket(), {"version"}).lines, std::vector<std::string>{"version\t1.0"}) << helper_->log();
    EXPECT_EQ(runClient(socket(), {"operate", "1", urlOf(file)}).lines,
              (std::vector<std::string>{"processed\t" + urlOf(file) + "\t1", "finished\t1", "done"}));
    EXPECT_FALSE(fs::exists(file));
  }
};

}  // namespace

TEST_F(HostilePeers, SilentPeersBeyondTheCapAreDroppedAndAGoodClientIsServed) {
  // Each final result lists every missing file: far more than a socket
  // buffer holds, so it waits for a reader that never comes.
  std::vector<std::string> arguments = {"stall", "1"};
  for (int i = 0; i < 4000; ++i) arguments.push_back(urlOf(dir_.path() / ("missing/file-" + std::to_string(i))));
  std::vector<std::unique_ptr<ClientProcess>> silent;
  for (int i = 0; i < kMaxConnections + 2; ++i) silent.push_back(std::make_unique<ClientProcess>(socket(), arguments));

  const auto start = std::chrono::steady_clock::now();
  expectServed();
  for (auto& peer : silent) EXPECT_EQ(peer->wait().lines, std::vector<std::string>{"dropped"});
  EXPECT_GE(std::chrono::steady_clock::now() - start, kPeerBound) << "dropped only after the bound";
  EXPECT_NE(helper_->log().find("the peer took nothing for " + std::to_string(kPeerBound.count()) + " ms"),
            std::string::npos)
      << helper_->log();
  // Still serving, or ended by its own exit timer once nothing was asked of it.
  EXPECT_EQ(helper_->waitExit(0ms).value_or(0), 0);
}

TEST_F(HostilePeers, AnnouncedAndMalformedMessagesKeepTheHelperSmallAndServing) {
  // A request held by the authority keeps the helper from ending while
  // nothing else asks it for work. It is another user's, so that the
  // authority lets the flood's large messages in meanwhile.
  auto kept = dir_.writeFile("kept", "x");
  auto hold = dir_.writeFile("authority-hold-" + std::to_string(helpertest::kOtherUser));
  ClientProcess held(socket(), {"as", std::to_string(helpertest::kOtherUser), "operate", "1", urlOf(kept)});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir_.path() / "authority-waiting"); }, 30s));

  // While the first of them hold their connections.
  ClientProcess announcing(socket(), {"announce", std::to_string(kMaxConnections * 2)});
  std::this_thread::sleep_for(kPeerBound / 2);
  expectSmall(helper_->residentKiB());
  auto floodRun = runClient(socket(), {"malformed", std::to_string(kMalformed)});
  EXPECT_EQ(floodRun.lines, std::vector<std::string>{"closed\t" + std::to_string(kMalformed)});
  expectSmall(helper_->residentKiB());
  EXPECT_EQ(announcing.wait().lines,
            (std::vector<std::string>{"announced", "dropped\t" + std::to_string(kMaxConnections * 2)}));
  fs::remove(hold);
  EXPECT_EQ(held.wait().lines, (std::vector<std::string>{"processed\t" + urlOf(kept) + "\t1", "finished\t1", "done"}));
  expectServed();
  expectSmall(helper_->residentKiB());
}

namespace {

std::string user(uid_t uid) { return std::to_string(uid); }

// A good client of its own user: its version and a delete, served.
void expectServedAsRoot(const testsupport::TempDir& dir, const std::string& socket) {
  auto file = dir.writeFile("good/file-" + std::to_string(std::rand()), "x");
  EXPECT_EQ(runClient(socket, {"version"}).lines, std::vector<std::string>{"version\t1.0"});
  EXPECT_EQ(runClient(socket, {"operate", "1", urlOf(file)}).lines,
            (std::vector<std::string>{"processed\t" + urlOf(file) + "\t1", "finished\t1", "done"}));
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace

// Another user's peers, many more than the connections the helper takes, that
// send a little now and then, have their requests refused now and then, or
// keep requests with the authority: they hold no more than that user's share,
// and lose it when they do no work, so a good client is served at once.
TEST(StarvingPeers, AnotherUsersPeersNeverKeepAGoodClientWaiting) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be two users";
  const int peers = kMaxConnections * 3;
  const auto every = kPeerBound * 3 / 4;  // more often than the idle bound
  const int rounds = 6;
  struct Case {
    const char* name;
    const char* steering;  // for the other user's requests
    std::vector<std::string> command;
    bool droppedByTheHelper;
  } cases[] = {
      {"small calls",
       nullptr,
       {"trickle", std::to_string(peers), std::to_string(every.count()), std::to_string(rounds), "version"},
       true},
      {"refused requests",
       "authority-deny-",
       {"trickle", std::to_string(peers), std::to_string(every.count()), std::to_string(rounds), "request",
        "file:///nonexistent"},
       true},
      {"requests with the authority",
       "authority-hold-",
       {"hold", std::to_string(peers), std::to_string((every * rounds).count()), "file:///nonexistent"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    auto helper = helpertest::startHelper(dir);
    ASSERT_TRUE(helper->started());
    std::optional<fs::path> steering;
    if (c.steering) steering = dir.writeFile(c.steering + user(kOtherUser));
    std::vector<std::string> arguments = {"as", user(kOtherUser)};
    arguments.insert(arguments.end(), c.command.begin(), c.command.end());
    ClientProcess attack(helper->socketPath(), arguments);
    std::this_thread::sleep_for(kPeerBound / 2);

    const auto start = std::chrono::steady_clock::now();
    expectServedAsRoot(dir, helper->socketPath());
    // Generous: what matters is that it is served while they go on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPeerBound + 10s);

    auto lines = attack.wait().lines;
    ASSERT_EQ(lines.size(), 1u);
    if (c.droppedByTheHelper) {
      EXPECT_NE(lines[0], "closed\t0") << "no peer keeps its place by sending now and then";
    }
    if (steering) fs::remove(*steering);
    // Still serving, or ended by its own exit timer: nothing refused restarts it.
    EXPECT_EQ(helper->waitExit(0ms).value_or(0), 0) << helper->log();
  }
}

// What the helper holds, now and at its peak, under a flood of large
// messages: however many peers send them, it stays small, and afterwards
// still serves.
TEST(FloodingPeers, LargeMessagesKeepTheHelperUnderItsBound) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be two users";
  // Refused, never read: ~30 MiB of missing files each, from another user.
  const std::vector<std::string> refused = {"as", user(kOtherUser), "flood", "16", "130000", "240", "1"};
  // Malformed, each the largest a message may be.
  const std::vector<std::string> frames = {"frames", "16", std::to_string(32u << 20)};
  struct Case {
    const char* name;
    const char* steering;
    std::vector<std::string> command;
    std::string expected;
  } cases[] = {
      {"refused requests", "authority-deny-", refused, "closed\t16"},
      {"largest messages", nullptr, frames, "closed\t16"},
      {"one long shred", nullptr, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto began = std::chrono::steady_clock::now();
    testsupport::TempDir dir;
    auto helper = helpertest::startHelper(dir, helpertest::kPatientHelper);
    ASSERT_TRUE(helper->started());
    if (c.steering) dir.writeFile(c.steering + user(kOtherUser));
    // A third user's request that the authority holds keeps the helper from
    // ending on its exit timer meanwhile.
    const uid_t keeper = kOtherUser - 1;
    auto hold = dir.writeFile("authority-hold-" + user(keeper));
    auto keptFile = dir.writeFile("kept", "x");
    ClientProcess keeping(helper->socketPath(), {"as", user(keeper), "operate", "1", urlOf(keptFile)});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path() / "authority-waiting"); }, 30s));
    if (!c.command.empty()) {
      EXPECT_EQ(runClient(helper->socketPath(), c.command).lines, std::vector<std::string>{c.expected});
    } else {
      // 300,000 files that are not there: each fails, and the final list
      // holds them all.
      const fs::path in = dir.path() / "shred.list";
      {
        std::ofstream list(in);
        for (int i = 0; i < 300000; ++i) list << "file:///nonexistent/shred/file-" << i << '\n';
      }
      auto run =
          runClient(helper->socketPath(), {"operate-list", "2", in.string(), (dir.path() / "shred.out").string()});
      EXPECT_EQ(run.lines, (std::vector<std::string>{"processed\t0", "finished\t0\t300000", "done"})) << [&] {
        std::string out;
        std::istringstream in(helper->log());
        for (std::string l; std::getline(in, l);)
          if (l.rfind("startTimeOut", 0) != 0 && l.rfind("cannot shred", 0) != 0) out += l + "\n";
        return out;
      }();
    }
    auto peak = helper->peakKiB();
    auto kept = helper->residentKiB();
    ASSERT_TRUE(peak && kept) << "the helper is still running";
    if (kResidentBoundKiB > 0) {
      EXPECT_LT(*peak, 128 * 1024) << "at its peak";
      EXPECT_LT(*kept, kResidentBoundKiB) << "after the flood";
    }
    expectServedAsRoot(dir, helper->socketPath());
    fs::remove(hold);
    EXPECT_EQ(keeping.wait().lines.back(), "done");
    std::printf(
        "[ figure   ] %s: VmHWM %ld KiB, %lld ms\n", c.name, *peak,
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count()));
  }
}

// Peers on every place, each sending 200,000 getVersion calls in one send,
// over and over, and reading every reply, alone or beside peers that read
// their replies slowly and peers that send the largest messages: the helper
// reads no faster than it answers, stays small, and still serves.
TEST(FloodingPeers, SmallCallsKeepTheHelperUnderItsBound) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be other users";
  const std::string lasting = "8000";
  const std::vector<std::string> versions = {"versions", kShare, "200000", lasting};
  auto as = [](uid_t uid, std::vector<std::string> command) {
    command.insert(command.begin(), {"as", user(uid)});
    return command;
  };
  const struct Case {
    const char* name;
    std::vector<std::vector<std::string>> peers;
  } cases[] = {
      {"small calls of two users", {versions, as(kOtherUser, versions)}},
      {"small calls, slow readers and the largest messages",
       {versions, as(kOtherUser, {"slow", kShare, "2048", "50", lasting}),
        as(kOtherUser - 1, {"frames", "16", std::to_string(32u << 20)})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    // Small calls are no requests: they would not keep it from its exit meanwhile.
    auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_EXIT_MS=600000"});
    ASSERT_TRUE(helper->started());
    std::vector<std::unique_ptr<ClientProcess>> peers;
    for (const auto& command : c.peers) peers.push_back(std::make_unique<ClientProcess>(helper->socketPath(), command));
    size_t answered = 0;
    for (auto& peer : peers) {
      auto run = peer->wait();
      EXPECT_EQ(run.status, 0) << testing::PrintToString(run.lines);
      for (const auto& line : run.lines)
        if (line.rfind("answered\t", 0) == 0) answered += std::stoul(line.substr(9));
    }
    EXPECT_GT(answered, 0u) << "the small calls were answered";
    auto peak = helper->peakKiB();
    ASSERT_TRUE(peak) << "the helper is still running";
    std::printf("[ figure   ] %s: %zu replies, VmHWM %ld KiB\n", c.name, answered, *peak);
    if (kResidentBoundKiB > 0) {
      EXPECT_LT(*peak, kPeakBoundKiB) << "at its peak";
    }
    expectServedAsRoot(dir, helper->socketPath());
  }
}

// Peers that take every place of their user and flood it with small calls,
// taking their replies slower than the floor (2 KiB every 50 ms), yet some
// every period: each is dropped, and the user's good client, waiting for a
// place, is served while they still try.
TEST(SlowPeers, AReaderSlowerThanTheFloorIsDroppedAndAGoodClientIsServed) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root and a root-owned test client";
  testsupport::TempDir dir;
  // Small calls are no requests: they would not keep it from its exit meanwhile.
  auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_EXIT_MS=600000"});
  ASSERT_TRUE(helper->started());
  // How long the slow readers keep trying: only a fault reaches it.
  const auto patience = std::chrono::milliseconds(120000);
  ClientProcess slow(helper->socketPath(), {"slow", kShare, "2048", "50", std::to_string(patience.count())});
  ASSERT_TRUE(slow.waitForLine("connected", 30s));
  // One connection, which waits for a place once.
  auto file = dir.writeFile("good/file", "x");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runClient(helper->socketPath(), {"version", "operate", "1", urlOf(file)}).lines,
            (std::vector<std::string>{"version\t1.0", "processed\t" + urlOf(file) + "\t1", "finished\t1", "done"}));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(fs::exists(file));
  std::printf("[ figure   ] slow readers: a good client of their user served in %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  EXPECT_FALSE(slow.waitForLine("closed", std::chrono::milliseconds(0))) << "served while the slow readers still try";
  // A slow reader is dropped for taking less than the floor of what it was
  // given; one starved by a busy machine that sends too little to fall
  // behind has no request run, and is dropped as idle. Either way it goes.
  auto drops = [&] {
    size_t count = 0;
    const std::string log = helper->log();
    for (const char* reason : {": the peer took ", ": idle for "})
      for (size_t at = 0; (at = log.find(reason, at)) != std::string::npos; ++at) ++count;
    return count;
  };
  EXPECT_TRUE(waitFor([&] { return drops() >= std::stoul(kShare); }, patience)) << helper->log();
}
