// What the overview pages decide without widgets: looks, percentages, the
// progress line, the members, the scan folder, and which browser runs.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_proc.h"
#include "metrics/running_browser.h"
#include "pages/overview/overview_looks.h"
#include "pages/overview/overview_members.h"
#include "pages/overview/scan_folder.h"
#include "platform/fs/system_path.h"
#include "platform/host/host_process.h"
#include "support/temp_dir.h"

namespace {

using overviewtest::addProcess;
using overviewtest::FakeProcess;
using pages::OverviewLook;

// A module without a recorded state looks the same as one at 0, ready to scan.
TEST(OverviewLooks, StateGivesLookAndTitle) {
  EXPECT_EQ(pages::lookOfState(1), OverviewLook::scanning);
  EXPECT_EQ(pages::lookOfState(-1), OverviewLook::review);
  EXPECT_EQ(pages::lookOfState(0), OverviewLook::scan);
  EXPECT_EQ(pages::lookOfState(std::nullopt), OverviewLook::scan);
  EXPECT_EQ(pages::titleOfLook(OverviewLook::scan), "Scan");
  EXPECT_EQ(pages::titleOfLook(OverviewLook::scanning), "Scanning");
  EXPECT_EQ(pages::titleOfLook(OverviewLook::review), "Review");
}

// The numbers the label takes, one entry per increment (nothing: unchanged).
std::vector<std::optional<int64_t>> shown(pages::ScanPercent& percent, const std::vector<double>& increments) {
  // The percentage is taken by reference, so its sum carries on from one increment to the next and
  // remains with the caller.
  std::vector<std::optional<int64_t>> out;
  for (double increment : increments) out.push_back(percent.add(increment));
  return out;
}

// The sum is rounded to the nearest whole percent and limited to 0 to 100 for display. With 0.001,
// 0.001 and 0.004 it reaches 0.1%, 0.2% and 0.6%, so the label gets 0, then nothing, then 1.
TEST(OverviewPercent, WholeNumbersHeldToOneHundred) {
  struct Case {
    std::vector<double> increments;
    std::vector<std::optional<int64_t>> expected;
  };
  // The last row shows that only the displayed number is limited, not the sum: -0.5 shows 0, and
  // adding 0.7 gives 0.2, hence 20. Had the sum been held at 0, the label would read 70.
  const std::vector<Case> cases = {
      {{0.25, 0.25}, {25, 50}},
      {{0.5, 0.6}, {50, 100}},
      {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {33, 67, 100}},
      {{0.001, 0.001, 0.004}, {0, std::nullopt, 1}},
      {{-0.5, 0.7}, {0, 20}},
  };
  for (const auto& c : cases) {
    pages::ScanPercent percent;
    EXPECT_EQ(shown(percent, c.increments), c.expected);
  }
}

// Each increment is a ten-thousandth of a percent, so about ten thousand of them pass between two
// changes of the label.
TEST(OverviewPercent, MillionIncrementsChangeTheLabelAHundredTimes) {
  pages::ScanPercent percent;
  int changes = 0;
  for (int i = 0; i < 1'000'000; ++i)
    if (percent.add(1.0 / 1'000'000)) ++changes;
  // The first increment counts as a change too, because no number has been shown yet.
  EXPECT_EQ(changes, 101);  // 0% ... 100%
  // A tolerance is needed, since a million additions of an inexact fraction gather rounding
  // errors.
  EXPECT_NEAR(percent.fraction(), 1.0, 1e-6);
}

// The sum and the last shown number are reset separately: restart() clears the first,
// forgetShown() the second.
TEST(OverviewPercent, RestartKeepsTheShownNumberUntilForgotten) {
  pages::ScanPercent percent;
  percent.add(0.5);
  percent.restart();
  EXPECT_EQ(percent.fraction(), 0);
  EXPECT_EQ(percent.add(0.5), std::nullopt);  // the label already reads 50%
  percent.forgetShown();                      // the label was emptied
  // The sum is still 0.5; adding nothing reports 50 again only because the shown number was
  // forgotten.
  EXPECT_EQ(percent.add(0), 50);
}

// store() returns true only when no text was waiting, so a caller can queue one update per burst;
// later texts replace the waiting one. take() hands it over and empties the slot, which makes the
// next store() return true again.
TEST(OverviewLatestText, OnlyTheLatestTextAndOneTickPerBurst) {
  pages::LatestText text;
  EXPECT_EQ(text.take(), std::nullopt);
  EXPECT_TRUE(text.store("a"));
  EXPECT_FALSE(text.store("b"));
  EXPECT_FALSE(text.store("c"));
  EXPECT_EQ(text.take(), "c");
  EXPECT_EQ(text.take(), std::nullopt);
  EXPECT_TRUE(text.store("d"));
  // Drops the waiting text, so an update that is already queued finds nothing to show.
  text.clear();
  EXPECT_EQ(text.take(), std::nullopt);
}

// Rows are compared by position, so moving a member fails here just as changing one of its flags
// does.
TEST(OverviewMembers, EveryScanningModuleInSidebarOrder) {
  struct Row {
    std::string key;
    int64_t index;
    std::string detail;
    bool reload, folder, browser;
  };
  const std::vector<Row> expected = {
      {"Junk File", 2, "Junk File Detail", true, false, false},
      {"Clutter", 3, "Clutter Detail", true, false, false},
      {"LargeAndOld File", 4, "LargeAndOld File Detail", true, false, false},
      {"Duplicate", 6, "Duplicate Detail", false, true, false},
      {"Similar", 7, "Similar Detail", true, true, false},
      {"Uninstall", 8, "Uninstall Detail", true, false, false},
      {"Extensions", 10, "Extensions Detail", false, false, false},
      {"Privacy", 11, "Privacy Detail", true, false, true},
  };
  const auto& members = pages::overviewMembers();
  ASSERT_EQ(members.size(), expected.size());
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(members[i].key, expected[i].key);
    EXPECT_EQ(members[i].moduleIndex, expected[i].index);
    EXPECT_EQ(members[i].detailName, expected[i].detail);
    EXPECT_EQ(members[i].overviewName(), expected[i].key + " Overview");
    EXPECT_EQ(members[i].reloadOnDone, expected[i].reload);
    EXPECT_EQ(members[i].folderChoice, expected[i].folder);
    EXPECT_EQ(members[i].browserCheck, expected[i].browser);
    // Compares addresses: the lookup must return the list's own element, not a copy.
    EXPECT_EQ(pages::overviewMember(expected[i].index), &members[i]);
  }
  // With this flag Duplicate puts off the reset of its button to the main queue after a folder
  // choice, while Similar does it at once.
  EXPECT_TRUE(pages::overviewMember(6)->resetButtonLater);
  EXPECT_FALSE(pages::overviewMember(7)->resetButtonLater);
  // Indexes in the gaps between members, before the first and past the last give null, so callers
  // must check.
  for (int64_t other : {0, 1, 5, 9, 12, -1}) EXPECT_EQ(pages::overviewMember(other), nullptr) << other;
}

// Links and a trailing slash come down to the same real path. A missing path, a plain file, an
// empty string and a relative path give nothing.
TEST(OverviewScanFolder, ResolvesToACanonicalFolderOrNothing) {
  testsupport::TempDir dir;
  const auto plain = dir.path() / "with blank été";
  std::filesystem::create_directories(plain);
  std::filesystem::create_directory_symlink(plain, dir.path() / "link");
  std::ofstream(dir.path() / "file.txt") << "x";
  const auto real = std::filesystem::canonical(plain).string();

  EXPECT_EQ(pages::resolvedScanFolder(plain.string()), real);
  EXPECT_EQ(pages::resolvedScanFolder((dir.path() / "link").string()), real);
  EXPECT_EQ(pages::resolvedScanFolder(plain.string() + "/"), real);
  EXPECT_EQ(pages::resolvedScanFolder((dir.path() / "gone").string()), std::nullopt);
  EXPECT_EQ(pages::resolvedScanFolder((dir.path() / "file.txt").string()), std::nullopt);
  EXPECT_EQ(pages::resolvedScanFolder(""), std::nullopt);
  EXPECT_EQ(pages::resolvedScanFolder("relative/folder"), std::nullopt);
}

// Made-up keys, so the result shows which of the three was picked without any localized text.
const metrics::BrowserMessageKeys kKeys{"chrome key", "firefox key", "safari key"};

// Two steps are tested together: the process name becomes an application name, which is then
// matched to a key. Lower-case "safari" and "chrome_crashpad" get none, so it is no loose search
// for a browser's name.
TEST(OverviewBrowsers, NamesMapThenMatchCaseSensitively) {
  struct Case {
    std::string process;
    std::optional<std::string> key;
  };
  const std::vector<Case> cases = {
      {"chrome", "chrome key"},        {"chromium", "chrome key"},   {"firefox", "firefox key"},
      {"firefox-esr", "firefox key"},  {"firefox-bin", "firefox key"}, {"Google Chrome Helper", "chrome key"},
      {"Safari", "safari key"},        {"safari", std::nullopt},     {"chrome_crashpad", std::nullopt},
      {"GeckoMain", std::nullopt},     {"Web Content", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(metrics::browserMessageKey(metrics::applicationNameOf(c.process), kKeys), c.key) << c.process;
}

class OverviewProcesses : public ::testing::Test {
 protected:
  // The fake system is a member, so it exists before this body runs and outlives the destructor's
  // body; the root is switched away before its folder goes.
  OverviewProcesses() { platform::setSystemRootForTesting(system_.root().string()); }
  ~OverviewProcesses() override { platform::setSystemRootForTesting(""); }
  void add(FakeProcess process) { addProcess(system_.root(), process); }
  std::optional<std::string> running() const { return metrics::runningBrowserMessageKey(kKeys); }

  testsupport::FakeSystem system_;
  // Processes need the tester's own user id, as those of other users are ignored.
  const uid_t self_ = ::geteuid();
};

// Pid 10 offers all three sources and the exe link wins, less its " (deleted)" ending. Pid 11 has
// no link, so its command line is cut at the blank and reduced to "firefox". Pid 12 has only its
// short name.
TEST_F(OverviewProcesses, ExecutableNameBeforeCommandLineBeforeShortName) {
  const std::string root = system_.root().string();
  // The explicit length keeps the NUL inside the arguments; without it the string would end after
  // "other".
  add({.pid = 10, .uid = self_, .shortName = "GeckoMain", .exe = "/usr/lib/firefox-esr/firefox-esr (deleted)",
       .cmdline = std::string("/usr/bin/other\0-x", 17)});
  add({.pid = 11, .uid = self_, .shortName = "Web Content",
       .cmdline = std::string("/usr/lib/firefox/firefox -contentproc\0", 38)});
  add({.pid = 12, .uid = self_, .shortName = "kworker"});
  EXPECT_EQ(platform::host::readProcessExecutableName(root, 10, "GeckoMain"), "firefox-esr");
  EXPECT_EQ(platform::host::readProcessExecutableName(root, 11, "Web Content"), "firefox");
  EXPECT_EQ(platform::host::readProcessExecutableName(root, 12, "kworker"), "kworker");
  // No folder exists for pid 99, as when a process ends during the reading; the name passed in
  // comes back.
  EXPECT_EQ(platform::host::readProcessExecutableName(root, 99, "gone"), "gone");
}

// The processes stay from step to step, so each result depends on all those added and not yet
// removed.
TEST_F(OverviewProcesses, TheUsersLowestBrowserProcessDecides) {
  EXPECT_EQ(running(), std::nullopt);  // no /proc at all

  add({.pid = 5, .uid = self_, .shortName = "bash", .exe = "/usr/bin/bash"});
  EXPECT_EQ(running(), std::nullopt);

  // The command line alone would name Chrome, so only the user id keeps this process out.
  add({.pid = 7, .uid = self_ + 1, .shortName = "chrome", .cmdline = std::string("/opt/google/chrome/chrome\0", 26)});
  EXPECT_EQ(running(), std::nullopt) << "another user's browser";

  add({.pid = 40, .uid = self_, .shortName = "chromium", .exe = "/usr/lib/chromium/chromium"});
  EXPECT_EQ(running(), "chrome key");

  // Added after pid 40 yet decides, so the pid counts and not the order of creation.
  add({.pid = 30, .uid = self_, .shortName = "Web Content", .exe = "/usr/lib/firefox-esr/firefox-esr"});
  EXPECT_EQ(running(), "firefox key") << "the lower pid";

  overviewtest::removeProcess(system_.root(), 30);
  overviewtest::removeProcess(system_.root(), 40);
  // Firefox at 20 wins over Chrome at 21, so neither browser takes precedence by name.
  add({.pid = 20, .uid = self_, .shortName = "GeckoMain", .exe = "/usr/lib/firefox-esr/firefox-esr"});
  add({.pid = 21, .uid = self_, .shortName = "chrome", .exe = "/opt/google/chrome/chrome"});
  EXPECT_EQ(running(), "firefox key");
}

}  // namespace
