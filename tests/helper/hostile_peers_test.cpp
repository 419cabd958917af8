// The test build of the helper as a real process under peers that try to
// starve it or to make it grow: authorised test clients that never read,
// that announce the largest message and stall, or that send malformed ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "helper_process.h"
#include "platform/fs/url.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helpertest::ClientProcess;
using helpertest::HelperProcess;
using helpertest::runClient;
using helpertest::urlOf;
using helpertest::waitFor;
using namespace std::chrono_literals;

namespace {

constexpr auto kPeerBound = std::chrono::milliseconds(SWEEPORA_HELPER_TEST_PEER_BOUND_MS);
constexpr int kMaxConnections = SWEEPORA_HELPER_TEST_MAX_CONNECTIONS;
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
    EXPECT_EQ(runClient(socket(), {"version"}).lines, std::vector<std::string>{"version\t1.0"});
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
  // nothing else asks it for work.
  auto kept = dir_.writeFile("kept", "x");
  auto hold = dir_.writeFile("authority-hold");
  ClientProcess held(socket(), {"operate", "1", urlOf(kept)});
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
