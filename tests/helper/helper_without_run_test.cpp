// A Helper made inside a test process, without run(), as the in-process
// tests make it: whatever its calls do (a refused request, an exit), it arms
// no exit timer and never ends the process it lives in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "helper/helper.h"
#include "platform/core/dispatch.h"
#include "support/helper_info_plist.h"

namespace {

using namespace std::chrono_literals;

class Refusing final : public platform::Authority {
 public:
  bool authorize(const platform::PeerProcess&, platform::Refusal& refusal) override {
    refusal = {platform::Refusal::Kind::notAuthorized, "refused by the test"};
    return false;
  }
};

class Reasons final : public helper::DeleteFilesProgressProtocol {
 public:
  void installFailWithError(const std::string& error) override { codes += error; }
  void processedWithUrl(const std::string&, int64_t) override {}
  void finishedWithResult(bool, const std::vector<std::string>&) override {}
  std::string codes;
};

}  // namespace

TEST(HelperWithoutRun, ARefusalOrAnExitNeverEndsTheProcess) {
  helper::Helper tool(platform::UniqueFd(), {testsupport::kHelperInfoPlist}, std::make_shared<Refusing>(), nullptr);
  const platform::PeerProcess self{::getpid(), ::getuid(), ::getgid(), 0};
  Reasons reasons;
  bool started = false;
  // As on a connection's queue, while this thread runs the main queue.
  auto handled = std::async(std::launch::async, [&] {
    return tool.handleRequest(self, {"file:///nonexistent"}, &reasons, 1, false, [&] { return started = true; });
  });
  ASSERT_TRUE(platform::dispatch::runMainUntil(
      [&] { return handled.wait_for(0ms) == std::future_status::ready; }, 30s));
  EXPECT_FALSE(handled.get());
  EXPECT_EQ(reasons.codes, "1020");
  EXPECT_FALSE(started) << "a refused request never starts";
  tool.exitWithCode(3);
  // Time for any exit timer the refusal might have armed to fire.
  platform::dispatch::runMainUntil([] { return false; }, 300ms);
  SUCCEED() << "still running";
}
