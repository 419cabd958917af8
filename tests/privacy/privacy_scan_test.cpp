// The Privacy scan: three readers in turn, published in one main-queue step.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "privacy/privacy_service.h"
#include "privacy_fixture.h"
#include "privacy_probes.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;
using namespace std::chrono_literals;
namespace dispatch = platform::dispatch;

// Returns a live reference into the installed catalogue, so a caller sees what a scan publishes.
// The optional is dereferenced unchecked: call it only while a catalogue with Privacy categories
// is installed.
std::vector<model::Category>& privacyCategories() {
  return *model::AppModuleService::appModules()[PrivacyService::moduleIndex].categories;
}

class PrivacyScanTest : public PrivacyTest {
 protected:
  // Each test gets a new catalogue with empty categories, so files found there later were put
  // there by the test or its scan.
  void SetUp() override {
    PrivacyTest::SetUp();
    model::AppModuleService::setAppModulesForTesting(privacyCatalogue());
  }
  // The catalogue is reset first; the base teardown then compares the fake home with its frozen
  // snapshot.
  void TearDown() override {
    model::AppModuleService::resetForTesting();
    PrivacyTest::TearDown();
  }

  struct Run {
    std::vector<float> steps;
    std::vector<std::string> progress;
    bool done = false;
    // Taken inside the done callback from Safari's category, which gets nodes even without a
    // Safari store. It tells something only on a test's first scan, since a later one finds the
    // earlier nodes.
    bool publishedBeforeDone = false;
  };

  // Runs the scan on a global queue as the overview page does, and waits for done.
  Run scan() {
    // The callbacks share ownership of the record, so one that arrives after the wait has timed
    // out still writes to live memory.
    auto run = std::make_shared<Run>();
    dispatch::globalQueue()->async([run] {
      PrivacyService::scan([run](const std::string& text, int64_t) { run->progress.push_back(text); },
                           [run](float step) { run->steps.push_back(step); },
                           [run] {
                             run->publishedBeforeDone = !privacyCategories()[2].files.empty();
                             run->done = true;
                           });
    });
    // The main queue has to be run here, not blocked, because the scan publishes on it. A timeout
    // leaves done false, which callers assert on before reading more.
    EXPECT_TRUE(dispatch::runMainUntil([&] { return run->done; }, 30s));
    dispatch::drainMain();
    return *run;
  }
};

TEST_F(PrivacyScanTest, CategoriesHoldEachBrowsersKindsInKindOrder) {
  const fs::path chrome = chromeProfile();
  createStore(chrome / "History", schema("chrome-history.sql"),
              "insert into urls(id, url, title, last_visit_time) values (1, 'https://a.example/', 'A', 0);"
              "insert into visits(id, url, visit_time) values (10, 1, 1), (11, 1, 2);");
  fs::create_directories(chrome / "Local Storage");
  std::ofstream(chrome / "Local Storage/site.localstorage") << std::string(100, 's');
  const fs::path profile = firefoxRoot() / "p.default";
  createStore(profile / "cookies.sqlite", schema("firefox-cookies.sql"),
              "insert into moz_cookies(id, host, creationTime) values (1, 'a.example', 1);", /*wal=*/true);
  // What the last scan left is replaced, not added to.
  privacyCategories()[0].files = {model::FolderInfo::make({.name = "stale"})};
  // A checked state set beforehand makes the later unchecked expectation prove that publishing
  // resets it.
  privacyCategories()[0].state = model::kChecked;
  // Freezing comes after the last store is written, or the test's own writes would count as
  // changes.
  freezeFixtures();

  const Run run = scan();
  ASSERT_TRUE(run.done);
  EXPECT_TRUE(run.publishedBeforeDone);
  // Asserted, not just expected, because steps[3] is read below.
  ASSERT_EQ(run.steps.size(), 4u);
  EXPECT_EQ(run.steps[0], 0.0f);
  float total = 0;
  for (float step : run.steps) total += step;
  // Steps are increments, not running totals: 0 and three thirds add up to 1, whereas 0, 1/3, 2/3,
  // 1 would give 2.
  EXPECT_EQ(total, 1.0f);
  EXPECT_NEAR(run.steps[3], 1.0f / 3.0f, 1e-6);
  EXPECT_FALSE(run.progress.empty());

  const auto& categories = privacyCategories();
  // Chrome: the history store's four kinds and local storage.
  EXPECT_EQ(names(categories[0].files), (std::vector<std::string>{"Visit History", "Downloads History",
                                                                  "Downloaded Files", "Search History",
                                                                  "HTML5 Local Storage"}));
  // Two visit rows at 512 each plus the 100-byte storage file make 1124; the kinds without entries
  // add nothing.
  EXPECT_EQ(categories[0].size, 2 * 512 + 100);
  EXPECT_EQ(categories[0].state, model::kUnchecked);
  // Firefox: cookies only.
  EXPECT_EQ(names(categories[1].files), (std::vector<std::string>{"Cookies"}));
  EXPECT_EQ(categories[1].size, 512);
  // Safari has no place here: its always-present kinds, empty.
  EXPECT_EQ(names(categories[2].files),
            (std::vector<std::string>{"Search History", "Cookies", "Login History", "Auto Fill History"}));
  EXPECT_EQ(categories[2].size, 0);
  // An entry's findex must equal its position within its own category, so numbering restarts at 0
  // for each browser.
  for (const auto& category : categories)
    for (size_t i = 0; i < category.files.size(); ++i) EXPECT_EQ(category.files[i]->findex, static_cast<int64_t>(i));
}

TEST_F(PrivacyScanTest, WithoutBrowsersTheScanStillEndsAndRepeatsTheSame) {
  freezeFixtures();
  const Run first = scan();
  ASSERT_TRUE(first.done);
  EXPECT_EQ(first.steps.size(), 4u);
  EXPECT_TRUE(privacyCategories()[0].files.empty());
  EXPECT_EQ(privacyCategories()[0].size, 0);
  EXPECT_TRUE(privacyCategories()[1].files.empty());
  // Names are copied before the second scan replaces the nodes; appending instead of replacing
  // would show up as a longer list.
  const auto safari = names(privacyCategories()[2].files);
  scan();
  EXPECT_EQ(names(privacyCategories()[2].files), safari);
}

TEST_F(PrivacyScanTest, UpdateModuleTakesOnlyTheExactBrowserWords) {
  PrivacyService::PrivacyTree tree;
  // Inserted ahead of Visit and with findex 7 and 3, so the order and the 0 and 1 expected below
  // can come only from updateModule.
  tree[PrivacyService::BowserList::LocalStore] = model::FolderInfo::make({.findex = 7, .name = "HTML5 Local Storage",
                                                                          .size = 10});
  tree[PrivacyService::BowserList::Visit] = model::FolderInfo::make({.findex = 3, .name = "Visit History", .size = 5});
  PrivacyService::updateModule(tree, "Chrome");
  PrivacyService::updateModule(tree, "opera");
  for (const auto& category : privacyCategories()) EXPECT_TRUE(category.files.empty());

  PrivacyService::updateModule(tree, "safari");
  const auto& safari = privacyCategories()[2];
  EXPECT_EQ(names(safari.files), (std::vector<std::string>{"Visit History", "HTML5 Local Storage"}));
  EXPECT_EQ(safari.files[0]->findex, 0);
  EXPECT_EQ(safari.files[1]->findex, 1);
  // The category's size is the sum of its nodes: 5 + 10.
  EXPECT_EQ(safari.size, 15);

  // A catalogue without the Privacy categories is left alone.
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(3));
  // Nothing is asserted afterwards: the check is that the call returns. The earlier safari
  // reference belongs to the replaced catalogue and must not be used from here on.
  PrivacyService::updateModule(tree, "chrome");
}

}  // namespace
