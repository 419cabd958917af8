/*
 * Checks the titles composed for usage events and the records the reporter leaves in the log.
 * Titles come from UsageEvent helpers that look names up in the module catalogue, which the test
 * fills first. Reports are written as JSON lines from another queue into the fixture's log file,
 * so the tests must wait through waitForEvents() before they look at the result.
 */
#include "settings/usage_event.h"

#include <fstream>
#include <set>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "settings/settings_fixture.h"

namespace {

using settings::UsageEvent;
using settings::UsageReporter;
using settingstest::FixtureBundle;
namespace plist = platform::plist;

// A log that does not exist yet gives an empty list, because the stream fails to open and the loop
// never runs. That lets polling start before the first event is written.
std::vector<nlohmann::ordered_json> readLog(const std::string& path) {
  std::vector<nlohmann::ordered_json> events;
  std::ifstream in(path);
  // A line still being written does not parse yet; the next poll sees it whole.
  for (std::string line; std::getline(in, line);) {
    // The last argument turns exceptions off, so a bad line comes back as a discarded value.
    auto event = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!event.is_discarded()) events.push_back(std::move(event));
  }
  return events;
}

// The reporter works on a global queue and tells nobody when it is done, so
// poll the log briefly.
std::vector<nlohmann::ordered_json> waitForEvents(const std::string& path, size_t count) {
  // On timeout the events found so far are returned, possibly too few. Callers must assert the
  // size before they index into the result.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto events = readLog(path);
  while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    events = readLog(path);
  }
  return events;
}

// Leaving categories unset means the module has no category list, which is a different state from
// an empty list.
model::Module module(std::string title, std::optional<std::vector<model::Category>> categories = std::nullopt) {
  model::Module m;
  m.title = std::move(title);
  m.categories = std::move(categories);
  return m;
}

TEST(UsageEvent, TitlesJoinCatalogueNamesAndSuffixes) {
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  model::Category cookies;
  cookies.title = "Cookies";
  // The list position is the index the title helpers take, and the header entry counts too: 0 is
  // System Status, 1 Header, 2 Junk File and 3 Clutter.
  model::AppModuleService::setAppModulesForTesting(
      {module("System Status", std::vector<model::Category>{}), module("Header"), module("Junk File", std::vector{cookies}),
       module("Clutter")});

  // A name that cannot be found becomes the word "None" and the suffix stays. The category helper
  // uses the category's title in place of the module's, so (2, 0) gives "Cookies".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {UsageEvent::getMenuButtonName(2), "Junk File Menu Button"},
      {UsageEvent::getCleanButtonName(2), "Junk File Clean Button"},
      {UsageEvent::getBackButtonName(2), "Junk File Back Button"},
      {UsageEvent::getScanButtonName(2), "Junk File Scan Button"},
      {UsageEvent::getReScanButtonName(2), "Junk File Rescan Button"},
      {UsageEvent::getReviewButtonName(0), "System Status Review Button"},
      {UsageEvent::getChangePathButtonName(2), "Junk File ChangePath Button"},
      {UsageEvent::getSearchButtonName(2), "Junk File search Button"},
      {UsageEvent::getCategoryScanButtonName(2, 0), "Cookies Category Button"},
      {UsageEvent::getCategoryScanButtonName(3, 0), "None Category Button"},  // no category list
      {UsageEvent::getCategoryScanButtonName(0, 4), "None Category Button"},  // outside the list
      {UsageEvent::getScanButtonName(12), "None Scan Button"},                // outside the catalogue
      {UsageEvent::getLanguageButtonName("Deutsch"), "Deutsch ChangePath Button"},
  };
  for (const auto& [title, expected] : cases) EXPECT_EQ(title, expected);
}

TEST(UsageReporter, SendsFourAttributesFromAGlobalQueue) {
  testsupport::FakeSystem system;
  // The newline at the end of the file must not reach the log: the model is expected without it.
  system.dir().writeFile("root/sys/class/dmi/id/product_name", "ThinkPad X1 Carbon\n");
  FixtureBundle bundle({{"File Name", "Keldrove"}, {"CFBundleShortVersionString", "1.2"}});

  UsageReporter::report(UsageEvent::scanButton, "Junk File Scan Button");
  UsageReporter::report(UsageEvent::languageButton, "Deutsch ChangePath Button");

  auto events = waitForEvents(bundle.logPath(), 2);
  ASSERT_EQ(events.size(), 2u);
  std::set<std::string> titles;
  for (const auto& e : events) {
    const auto& attrs = e.at("attributes");
    std::vector<std::string> keys;
    // Keys are gathered in file order, so the comparison checks their order as well. This relies
    // on ordered_json; the default json type would sort them by name.
    for (auto it = attrs.begin(); it != attrs.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"model", "version", "email", "title"}));
    EXPECT_EQ(attrs.at("model"), "ThinkPad X1 Carbon");
    EXPECT_EQ(attrs.at("version"), "1.2");
    EXPECT_EQ(attrs.at("email"), "None");
    // Event and title are joined so that a title logged under the wrong event fails the
    // comparison.
    titles.insert(e.at("event").get<std::string>() + "|" + attrs.at("title").get<std::string>());
  }
  // Two reports may arrive in either order.
  EXPECT_EQ(titles, (std::set<std::string>{"ScanButtonEvent|Junk File Scan Button",
                                           "LanguageEvent|Deutsch ChangePath Button"}));
}

TEST(UsageReporter, VersionMissingOrNotAString) {
  // A version stored as a number is expected to give the same text as a missing one.
  for (auto info : {plist::Dictionary{{"File Name", "Keldrove"}},
                    plist::Dictionary{{"File Name", "Keldrove"}, {"CFBundleShortVersionString", int64_t{2}}}}) {
    testsupport::FakeSystem system;
    // A new bundle per pass brings a new log file, so the count of one does not include the
    // previous pass. No product name is written this time, hence the "Unknown" model.
    FixtureBundle bundle(info);

    UsageReporter::report(UsageEvent::backButton, "Clutter Back Button");

    auto events = waitForEvents(bundle.logPath(), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["attributes"]["version"], "Get no version information");
    EXPECT_EQ(events[0]["attributes"]["model"], "Unknown");
  }
}

}  // namespace
