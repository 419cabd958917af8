// The helper's admission as peers of many accounts meet it: a request at the
// authority keeps its connection through a storm of other uids, checks held
// at the authority keep no one else waiting, the exit shuts no newcomer out,
// only the accepting thread runs raised, and a line a peer can cause is
// rate-limited. Decisions rest on what happened (who was served while what
// was still held); the times are printed as figures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

const std::string kShare = std::to_string(SWEEPORA_HELPER_TEST_MAX_PER_USER);
// Deadlines for what must happen long before: only a fault reaches them.
constexpr auto kDeadline = 60s;

std::string user(uid_t uid) { return std::to_string(uid); }

std::vector<uid_t> uids(uid_t first, size_t count) {
  std::vector<uid_t> all;
  for (size_t i = 0; i < count; ++i) all.push_back(first - static_cast<uid_t>(i));
  return all;
}

// Checks the test build's authority started for `uid` (all when 0).
size_t asked(const testsupport::TempDir& dir, uid_t uid = 0) {
  std::ifstream file(dir.path() / "authority-asked");
  size_t count = 0;
  for (std::string line; std::getline(file, line);) count += uid == 0 || line == user(uid) ? 1 : 0;
  return count;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::vector<std::string> served(const std::string& url) {
  return {"processed\t" + url + "\t1", "finished\t1", "done"};
}

// A good client of `uid`: its version, then a delete, each answered within
// the deadline. The time it took is printed by the caller.
void expectServed(const testsupport::TempDir& dir, const std::string& socket, uid_t uid) {
  ClientProcess version(socket, {"as", user(uid), "version"});
  EXPECT_TRUE(version.waitForLine("version\t1.0", kDeadline)) << "its version";
  auto file = dir.writeFile("good-" + user(uid), "x");
  ClientProcess remove(socket, {"as", user(uid), "operate", "1", urlOf(file)});
  EXPECT_TRUE(remove.waitForLine("done", kDeadline)) << "its delete";
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace

// 16 and 32 uids keep idle connections and connect again whenever the
// helper closes one, while one request waits at the authority (its user
// typing a password): the request keeps its connection and runs once the
// authority says yes.
TEST(CrowdedHelper, ARequestAtTheAuthorityRunsThroughAStormOfUids) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be many users";
  for (const size_t count : {size_t{16}, size_t{32}}) {
    SCOPED_TRACE(std::to_string(count) + " uids");
    testsupport::TempDir dir;
    auto helper =
        helpertest::startHelper(dir, {"SWEEPORA_HELPER_PEER_BOUND_MS=60000", "SWEEPORA_HELPER_EXIT_MS=600000"});
    ASSERT_TRUE(helper->started());
    const uid_t keeper = kOtherUser - 100;
    auto hold = dir.writeFile("authority-hold-" + user(keeper));
    auto kept = dir.writeFile("kept", "x");
    ClientProcess keeping(helper->socketPath(), {"as", user(keeper), "operate", "1", urlOf(kept)});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path() / "authority-waiting"); }, kDeadline));

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<ClientProcess>> storm;
    for (uid_t uid : uids(kOtherUser, count))
      storm.push_back(std::make_unique<ClientProcess>(
          helper->socketPath(), std::vector<std::string>{"as", user(uid), "idle", kShare, "3000"}));
    size_t reconnects = 0;
    for (auto& peer : storm) {
      auto lines = peer->wait().lines;
      ASSERT_FALSE(lines.empty());
      reconnects += std::stoul(lines.back().substr(lines.back().find('\t') + 1));
    }
    EXPECT_GT(reconnects, 0u) << "the storm took places from one another";
    fs::remove(hold);
    EXPECT_EQ(keeping.wait().lines, served(urlOf(kept))) << "the held request ran";
    EXPECT_FALSE(fs::exists(kept));
    std::printf("[ figure   ] %zu uids: %zu connections closed and opened again in %.1f s; the held request ran\n",
                count, reconnects, secondsSince(start));
  }
}

// 32 accounts with 4 connections each that write a delete, and close later,
// while their checks are held: another account's getVersion and delete are
// served while every one of those checks is still held.
TEST(CrowdedHelper, HeldChecksKeepNoOtherAccountWaiting) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be many users";
  testsupport::TempDir dir;
  auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_PEER_BOUND_MS=60000", "SWEEPORA_HELPER_EXIT_MS=600000"});
  ASSERT_TRUE(helper->started());
  const auto crowd = uids(kOtherUser, 32);
  const fs::path release = dir.path() / "release";
  std::vector<std::unique_ptr<ClientProcess>> holders;
  for (uid_t uid : crowd) {
    dir.writeFile("authority-hold-" + user(uid));
    holders.push_back(std::make_unique<ClientProcess>(
        helper->socketPath(),
        std::vector<std::string>{"as", user(uid), "hold-until", "4", release.string(), "file:///nonexistent"}));
  }
  // Each account's checks reach the authority, and are held there: no
  // request is lost to a place given up. (The crowd's clients stay until
  // released: a peer is checked against its running executable.)
  EXPECT_TRUE(waitFor([&] { return asked(dir) >= 2 * crowd.size(); }, kDeadline)) << asked(dir) << "\n"
                                                                                  << helper->log();

  const auto start = std::chrono::steady_clock::now();
  expectServed(dir, helper->socketPath(), kOtherUser - 100);
  const double took = secondsSince(start);
  const size_t held = asked(dir);
  dir.writeFile("release");
  for (auto& holder : holders) EXPECT_EQ(holder->wait().lines, std::vector<std::string>{"held"});
  for (uid_t uid : crowd) fs::remove(dir.path() / ("authority-hold-" + user(uid)));
  std::printf(
      "[ figure   ] %zu checks held for 32 accounts, their connections closed: another account served in "
      "%.2f s\n",
      held, took);
  for (uid_t uid : crowd) EXPECT_LE(asked(dir, uid), std::stoul(kShare)) << "an account's checks stay within its share";
}

// The exit time comes while one account holds its places idle and 16 of
// its clients wait with a delete written, their checks held: another
// account's newcomer is served meanwhile, and the waiting account never
// has more than its share with the authority.
TEST(CrowdedHelper, TheExitShutsNoNewcomerOut) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to be other users";
  testsupport::TempDir dir;
  auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_PEER_BOUND_MS=60000", "SWEEPORA_HELPER_EXIT_MS=3000"});
  ASSERT_TRUE(helper->started());
  const uid_t crowded = kOtherUser;
  dir.writeFile("authority-hold-" + user(crowded));
  ClientProcess idle(helper->socketPath(), {"as", user(crowded), "idle", kShare, "120000"});
  ASSERT_TRUE(idle.waitForLine("connected", kDeadline));
  std::vector<std::unique_ptr<ClientProcess>> waiting;
  for (int i = 0; i < 16; ++i)
    waiting.push_back(std::make_unique<ClientProcess>(
        helper->socketPath(), std::vector<std::string>{"as", user(crowded), "operate", "1", "file:///nonexistent"}));
  ASSERT_TRUE(waitFor([&] { return helper->log().find("exit after hearing") != std::string::npos; }, kDeadline))
      << helper->log();
  ASSERT_TRUE(waitFor([&] { return asked(dir, crowded) >= 2; }, kDeadline)) << "the heard bring their requests";

  const auto start = std::chrono::steady_clock::now();
  expectServed(dir, helper->socketPath(), kOtherUser - 1);
  const double took = secondsSince(start);
  const size_t withTheAuthority = asked(dir, crowded);
  std::printf(
      "[ figure   ] exit with 16 waiting and their checks held: another account served in %.2f s; "
      "%zu checks of the waiting account started\n",
      took, withTheAuthority);
  EXPECT_LE(withTheAuthority, std::stoul(kShare)) << "never more of it taken than its share";
  fs::remove(dir.path() / ("authority-hold-" + user(crowded)));
  for (auto& client : waiting) client->wait();
  EXPECT_TRUE(helper->waitExit(kDeadline).has_value()) << "it exits once they are heard";
}

// Threads doing peers' work run at the default priority: only the accepting
// thread, if any, is raised.
TEST(CrowdedHelper, OnlyTheAcceptingThreadRunsRaised) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root to raise a thread";
  testsupport::TempDir dir;
  auto helper = helpertest::startHelper(dir, {"SWEEPORA_HELPER_PEER_BOUND_MS=60000", "SWEEPORA_HELPER_EXIT_MS=600000"});
  ASSERT_TRUE(helper->started());
  // Work of every kind in hand: calls, a request held at the authority, a
  // delete, many connections.
  dir.writeFile("authority-hold-" + user(kOtherUser - 1));
  ClientProcess flood(helper->socketPath(), {"as", user(kOtherUser), "versions", kShare, "1000", "4000"});
  ClientProcess held(helper->socketPath(), {"as", user(kOtherUser - 1), "operate", "1", "file:///nonexistent"});
  ASSERT_TRUE(flood.waitForLine("connected", kDeadline));
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path() / "authority-waiting"); }, kDeadline));
  expectServed(dir, helper->socketPath(), kOtherUser - 2);

  size_t threads = 0;
  std::vector<std::string> raised;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(helper->pid()) + "/task")) {
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    const std::string name = stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
    // After the name: state, then fields 4.. ; nice is field 19.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    ++threads;
    if (field != "0") raised.push_back(name + " at " + field);
  }
  std::printf("[ figure   ] %zu threads, raised: %s\n", threads, testing::PrintToString(raised).c_str());
  EXPECT_GT(threads, 3u);
  EXPECT_LE(raised.size(), 1u) << testing::PrintToString(raised);
  for (const auto& thread : raised) EXPECT_EQ(thread.rfind("ipc-accept ", 0), 0u) << thread;
  fs::remove(dir.path() / ("authority-hold-" + user(kOtherUser - 1)));
  held.wait();
  flood.wait();
}

// Asking for the endpoint over and over makes a few lines and a count, not
// a line a call.
TEST(CrowdedHelper, TheEndpointCallsLineIsRateLimited) {
  testsupport::TempDir dir;
  // Endpoint calls are no requests: they would neither keep it from its
  // exit nor its connection from the idle bound, however long they take.
  auto helper = helpertest::startHelper(dir, helpertest::kPatientHelper);
  ASSERT_TRUE(helper->started());
  std::vector<std::string> arguments(200, "endpoint");
  auto run = runClient(helper->socketPath(), arguments);
  EXPECT_EQ(run.lines.size(), 200u);
  const std::string log = helper->log();
  size_t lines = 0;
  for (size_t at = log.find("Yes it is in"); at != std::string::npos; at = log.find("Yes it is in", at + 1)) ++lines;
  std::printf("[ figure   ] 200 endpoint calls: %zu lines in the log\n", lines);
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 20u);
}
