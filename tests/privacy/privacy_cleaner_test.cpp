// The Privacy clean: the three browsers in turn from a background queue, and
// never at the same time as a Privacy scan.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/core/dispatch.h"
#include "platform/services/cookie_store.h"
#include "privacy/privacy_activity.h"
#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyActivity;
using privacy::PrivacyService;
using namespace privacytest;
using namespace std::chrono_literals;
namespace dispatch = platform::dispatch;
using Strings = std::vector<std::string>;

class PrivacyCleanerTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    useLayout(platform::BrowserLayout::MacOS);
    buildChrome();
    buildFirefox();
    buildSafari();
    for (size_t ci : {kChrome, kFirefox, kSafari}) publish(ci);
  }
};

TEST_F(PrivacyCleanerTest, CleansTheThreeBrowsersFromABackgroundQueue) {
  checkKind(kChrome, Kind::Cookie);
  checkEntry(kFirefox, Kind::Cookie, "40");
  checkEntry(kFirefox, Kind::Login, "1");
  checkKind(kSafari, Kind::Visit);

  // As the Privacy page runs it: on a global queue, the tree steps on the main one.
  auto result = std::make_shared<std::optional<PrivacyService::CleanResult>>();
  auto finished = std::make_shared<bool>(false);
  dispatch::globalQueue()->async([result, finished] {
    *result = PrivacyService::clean();
    dispatch::mainQueue()->async([finished] { *finished = true; });
  });
  ASSERT_TRUE(dispatch::runMainUntil([&] { return *finished; }, 30s));

  ASSERT_TRUE(*result);
  EXPECT_EQ(**result, (PrivacyService::CleanResult{.bytes = (3 + 2 + 3) * 512, .count = 8}));
  EXPECT_EQ(column(chromeProfile() / "Cookies", "select count(*) from cookies"), (Strings{"0"}));
  EXPECT_EQ(column(firefoxProfile() / "cookies.sqlite", "select id from moz_cookies"), (Strings{"41"}));
  EXPECT_EQ(column(safariFolder() / "History.db", "select count(*) from history_visits"), (Strings{"0"}));
  EXPECT_TRUE(kindNode(kChrome, Kind::Cookie)->children.empty());
  EXPECT_EQ(keys(kindNode(kFirefox, Kind::Login)->children), (Strings{"3"}));
  EXPECT_TRUE(kindNode(kSafari, Kind::Visit)->children.empty());
}

TEST_F(PrivacyCleanerTest, ACleanAndAScanNeverRunTogether) {
  checkKind(kChrome, Kind::Cookie);
  {
    const auto scanning = PrivacyActivity::tryBegin();
    ASSERT_TRUE(scanning);
    EXPECT_FALSE(PrivacyService::clean());
    EXPECT_FALSE(PrivacyService::cleanChrome(kChrome));
    EXPECT_FALSE(PrivacyService::cleanSafari(kSafari));
  }
  EXPECT_EQ(column(chromeProfile() / "Cookies", "select count(*) from cookies"), (Strings{"3"}));

  // A scan holds its turn until its trees are published on the main queue.
  std::vector<float> steps;
  bool done = false;
  PrivacyService::scan(
      {}, [&](float step) { steps.push_back(step); }, [&] { done = true; });
  EXPECT_FALSE(PrivacyService::cleanChrome(kChrome));
  dispatch::drainMain();
  ASSERT_TRUE(done);

  // A scan asked for during a clean is refused: one step of 1, done, nothing replaced.
  const auto tree = category(kChrome).files;
  const auto cleaning = PrivacyActivity::tryBegin();
  ASSERT_TRUE(cleaning);
  steps.clear();
  done = false;
  PrivacyService::scan(
      {}, [&](float step) { steps.push_back(step); }, [&] { done = true; });
  dispatch::drainMain();
  EXPECT_TRUE(done);
  EXPECT_EQ(steps, (std::vector<float>{1}));
  EXPECT_EQ(category(kChrome).files, tree);
}

}  // namespace
