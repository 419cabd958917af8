// The scan-all pages and the System Status overview's bottom half in the
// real window, offscreen, on scripted module scans.
#include <unistd.h>

#include <algorithm>

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/page_table.h"
#include "overview/counting_detail.h"
#include "overview/fake_proc.h"
#include "overview/overview_window.h"
#include "pages/framework/detail_reload.h"
#include "pages/overview/overview_members.h"
#include "pages/status/browser_warning.h"
#include "pages/status/scan_all_rows.h"
#include "pages/status/status_bottom_detail_controller.h"
#include "pages/status/status_bottom_overview_controller.h"
#include "pages/status/status_top_detail_controller.h"
#include "pages/status/system_status_cell_view.h"
#include "pages_support/catalogue_builder.h"
#include "pages_support/scripted_scans.h"
#include "settings/setting_info.h"
#include "shell/left_table_view_controller.h"
#include "shell/right_split_controller.h"

namespace {

using metrics::SystemStatusService;
using pages::status::kScanAllRowModules;
using pages::status::StatusBottomDetailController;
using pages::status::StatusBottomOverviewController;
using pages::status::StatusTopDetailController;
using pagetest::ScriptedScans;

using overviewtest::CountingDetail;
using overviewtest::countingDetails;

std::string keyOf(int64_t moduleIndex) { return model::PageTable::viewNumberConvertViewName(moduleIndex); }

class ScanAllPages : public overviewtest::OverviewWindow {
 protected:
  ScanAllPages() : OverviewWindow(countingDetails()) {}

  StatusBottomOverviewController* overview() const {
    return dynamic_cast<StatusBottomOverviewController*>(page(1, "System Status Overview"));
  }
  StatusTopDetailController* topDetail() const {
    return dynamic_cast<StatusTopDetailController*>(page(0, "System Status Detail"));
  }
  StatusBottomDetailController* bottomDetail() const {
    return dynamic_cast<StatusBottomDetailController*>(page(1, "System Status Detail"));
  }
  CountingDetail* detail(int64_t moduleIndex) const {
    return dynamic_cast<CountingDetail*>(page(0, keyOf(moduleIndex) + " Detail"));
  }
  std::vector<model::Category>& rows() const { return *model::AppModuleService::categories(0); }
  pages::status::SystemStatusCellView* cell(int row) const {
    auto* view = topDetail()->categoryView;
    return qobject_cast<pages::status::SystemStatusCellView*>(view->indexWidget(view->model()->index(row, 0)));
  }
  static int64_t state(int64_t moduleIndex) { return SystemStatusService::scanDict()[keyOf(moduleIndex)]; }
  // Scripts every row's module: five end as they start, the three given
  // run until the test ends them.
  void scriptAll(ScriptedScans& scans, const std::vector<int64_t>& later) {
    for (int64_t m : kScanAllRowModules) {
      scans.script(m, ScriptedScans::evenSteps(4, "/home/scan/" + keyOf(m)));
      if (std::find(later.begin(), later.end(), m) == later.end()) scans.finish(m);
    }
  }
  void pressScan() {
    overview()->scanBtn->click();
    settle();
  }
  // Every row's module has started `times` times and its steps have reached
  // the pages (the starts come from background queues at no set time).
  static bool everyRowReported(const ScriptedScans& scans, int times) {
    return waitFor([&] {
      return std::all_of(kScanAllRowModules.begin(), kScanAllRowModules.end(),
                         [&](int64_t m) { return scans.reported(m) >= times; });
    });
  }
  void addBrowser(int64_t pid, uid_t uid, std::string shortName, std::string exe) {
    overviewtest::addProcess(root(), {.pid = pid, .uid = uid, .shortName = std::move(shortName), .exe = std::move(exe)});
  }
};

TEST_F(ScanAllPages, OverviewPairIsTheRealPagesWithAnUnknownModel) {
  ASSERT_NE(overview(), nullptr);
  ASSERT_NE(topDetail(), nullptr);
  ASSERT_NE(bottomDetail(), nullptr);
  EXPECT_EQ(shownPages(), std::make_pair(std::string("System Status Overview"), std::string("System Status Overview")));
  // A machine that names no model shows no model lines.
  for (QLabel* line : {overview()->macInfo, overview()->macDesc}) {
    EXPECT_EQ(line->text(), "");
    EXPECT_FALSE(line->isVisibleTo(overview()));
  }
  EXPECT_EQ(overview()->scanBtn->text(), "Scan");
}

// One run from the overview: the scans end out of order, three of them after
// scan() returned; the selected module hears scanDone, the others
// systemScanDone; the bottom half ends once, after the eighth.
TEST_F(ScanAllPages, FirstAppearanceStartsOneRunThatEndsAfterItsLastModule) {
  ScriptedScans scans;
  scriptAll(scans, {11, 2, 7});
  // Clutter's overview was shown once: systemScanDone gives it "Re-View".
  openOverview(3);
  openOverview(0);
  const size_t mark = eventMark();
  pressScan();
  EXPECT_EQ(shownPages(), std::make_pair(std::string("System Status Detail"), std::string("System Status Detail")));
  EXPECT_EQ(overview()->scanBtn->text(), "Review");
  ASSERT_TRUE(waitFor([&] { return topDetail()->scanDoneNumber == 5; }));
  ASSERT_TRUE(everyRowReported(scans, 1));
  for (int64_t m : kScanAllRowModules) EXPECT_EQ(scans.starts(m), 1) << m;
  EXPECT_EQ(SystemStatusService::scanStatus(), 1);
  EXPECT_EQ(state(2), 1);
  EXPECT_EQ(state(3), -1);
  EXPECT_EQ(rows()[0].state, 0);
  EXPECT_EQ(rows()[1].state, 1);
  EXPECT_FALSE(cell(0)->categoryReviewBtn->isVisibleTo(cell(0)));
  EXPECT_TRUE(cell(0)->progressIndicator->isVisibleTo(cell(0)));
  EXPECT_TRUE(cell(1)->categoryReviewBtn->isVisibleTo(cell(1)));
  // systemScanDone's look comes through the main queue.
  EXPECT_TRUE(waitFor([&] { return bottom(3)->scanBtn()->text() == "Re-View"; }));
  EXPECT_FALSE(bottomDetail()->scanBtn->isEnabled());
  const auto logged = events(mark + 1);
  ASSERT_GT(logged.size(), mark);
  EXPECT_EQ(logged[mark], std::make_pair(std::string("ScanButtonEvent"), std::string("System Status Scan Button")));

  // Showing the pages again starts nothing; the overview button only opens them.
  bottomDetail()->backClick();
  settle();
  EXPECT_EQ(shownPages().first, "System Status Overview");
  EXPECT_EQ(overview()->scanBtn->text(), "Review");
  pressScan();
  EXPECT_EQ(shownPages().first, "System Status Detail");
  for (int64_t m : kScanAllRowModules) EXPECT_EQ(scans.starts(m), 1) << m;

  // Junk File selected while its module still runs: its end opens its results.
  sidebar()->convertToNewView(2, 0);
  settle();
  scans.finish(11);
  scans.finish(2);
  ASSERT_TRUE(waitFor([&] { return shownPages().first == "Junk File Detail"; }));
  EXPECT_EQ(detail(2)->reloads, 1);
  EXPECT_EQ(SystemStatusService::scanStatus(), 1) << "seven of eight";
  EXPECT_NE(bottomDetail()->descptionLabel->text(), "Scan Done");
  // Ends no row names, and a second end of one module, count for nothing.
  topDetail()->done(0);
  topDetail()->done(9);
  topDetail()->done(2);
  settle();
  EXPECT_EQ(topDetail()->scanDoneNumber, 7);
  EXPECT_FALSE(SystemStatusService::scanDict().contains("None"));

  scans.finish(7);
  ASSERT_TRUE(waitFor([&] { return bottomDetail()->descptionLabel->text() == "Scan Done"; }));
  EXPECT_EQ(SystemStatusService::scanStatus(), -1);
  EXPECT_EQ(topDetail()->scanDoneNumber, 8);
  EXPECT_EQ(bottomDetail()->progressView->value(), StatusBottomDetailController::kBarMaximum);
  EXPECT_TRUE(bottomDetail()->scanBtn->isEnabled());
  for (int64_t m : kScanAllRowModules) EXPECT_EQ(state(m), -1) << m;
  for (const auto& category : rows()) EXPECT_EQ(category.state, 1) << category.title;
  EXPECT_EQ(detail(2)->reloads, 1);
  EXPECT_EQ(shownPages().first, "Junk File Detail") << "the other ends move nothing";
  // The bottom half heard its end once: nothing writes "Scan Done" again.
  bottomDetail()->descptionLabel->setText("after the end");
  settle(std::chrono::milliseconds(100));
  EXPECT_EQ(bottomDetail()->descptionLabel->text(), "after the end");
}

TEST_F(ScanAllPages, ReviewOpensTheModulesDetailThroughTheSidebar) {
  ScriptedScans scans;
  scriptAll(scans, {});
  pressScan();
  ASSERT_TRUE(waitFor([] { return SystemStatusService::scanStatus() == -1; }));
  settle();
  cell(5)->categoryReviewBtn->click();  // the Uninstall row
  settle();
  EXPECT_EQ(sidebar()->currentRow(), 8);
  EXPECT_EQ(shownPages(), std::make_pair(std::string("Uninstall Detail"), std::string("Uninstall Detail")));
  EXPECT_EQ(shell::RightSplitController::viewStatusDict()["Uninstall"], 1);
}

TEST_F(ScanAllPages, RescanResetsRowsCountStatesAndTheBar) {
  ScriptedScans scans;
  scriptAll(scans, {});
  pressScan();
  ASSERT_TRUE(waitFor([&] { return bottomDetail()->descptionLabel->text() == "Scan Done"; }));
  shell::RightSplitController::viewStatusDict()["Junk File"] = 1;
  shell::RightSplitController::viewStatusDict()["Uninstall"] = 1;
  // Now they keep running, halfway through. (A new script counts its starts afresh.)
  for (int64_t m : kScanAllRowModules) scans.script(m, {{"a", 0, 0.25f}, {"b", 0, 0.25f}});
  bottomDetail()->scanBtn->click();
  ASSERT_TRUE(everyRowReported(scans, 1));
  EXPECT_EQ(SystemStatusService::scanStatus(), 1);
  EXPECT_EQ(topDetail()->scanDoneNumber, 0);
  EXPECT_FALSE(bottomDetail()->scanBtn->isEnabled());
  for (int64_t m : kScanAllRowModules) {
    EXPECT_EQ(scans.starts(m), 1) << m;
    EXPECT_EQ(state(m), 1) << m;
    EXPECT_EQ(shell::RightSplitController::viewStatusDict()[keyOf(m)], 0) << m;
  }
  for (const auto& category : rows()) EXPECT_EQ(category.state, 0) << category.title;
  EXPECT_TRUE(cell(3)->progressIndicator->isVisibleTo(cell(3)));
  // Eight modules' halves: the bar stands at a half.
  EXPECT_EQ(bottomDetail()->progressView->value(), 500);
  for (int64_t m : kScanAllRowModules) scans.finish(m);
  ASSERT_TRUE(waitFor([] { return SystemStatusService::scanStatus() == -1; }));
}

TEST_F(ScanAllPages, BarAndOverviewFractionsTakeEveryIncrement) {
  ScriptedScans scans;
  for (int64_t m : kScanAllRowModules) scans.script(m, {});
  pressScan();
  auto* bottom = bottomDetail();
  bottom->showPercent(3.0f, 2);
  bottom->showPercent(0.5f, 0);  // no row's module: only the bar
  EXPECT_EQ(bottom->progressView->value(), 438) << "3.5 over 8";
  EXPECT_DOUBLE_EQ(top(2)->per, 3.0) << "not the selected module, still its share";
  bottom->showPercent(10.0f, 3);
  EXPECT_EQ(bottom->progressView->value(), 1000);
  bottom->progress("/home/a/file.txt", 10'000'000'000);
  EXPECT_TRUE(waitFor([&] { return bottom->descptionLabel->text() == "/home/a/file.txt"; }));
  for (int64_t m : kScanAllRowModules) scans.finish(m);
  ASSERT_TRUE(waitFor([] { return SystemStatusService::scanStatus() == -1; }));
}

// Junk File already scans from its overview: the run joins it, keeps its
// fraction, and does not tell its page a second time. Clutter's page starts
// again from 0.
TEST_F(ScanAllPages, JoinedModuleKeepsItsFractionAndHearsItsEndOnce) {
  ScriptedScans scans;
  for (int64_t m : kScanAllRowModules) scans.script(m, {{"a", 0, 0.25f}, {"b", 0, 0.25f}});
  openOverview(2);
  bottom(2)->scanBtn()->click();
  ASSERT_TRUE(waitFor([&] { return top(2)->per == 0.5; }));
  top(3)->percent(0.7f);
  openOverview(0);
  pressScan();
  ASSERT_TRUE(everyRowReported(scans, 1));
  EXPECT_DOUBLE_EQ(top(3)->per, 0.5);
  EXPECT_EQ(scans.starts(2), 1) << "joined, not run twice";
  EXPECT_DOUBLE_EQ(top(2)->per, 0.5);
  EXPECT_EQ(bottomDetail()->progressView->value(), 438) << "seven modules' halves over 8";

  sidebar()->convertToNewView(2, 0);
  settle();
  for (int64_t m : kScanAllRowModules) scans.finish(m);
  ASSERT_TRUE(waitFor([] { return SystemStatusService::scanStatus() == -1; }));
  settle(std::chrono::milliseconds(100));
  EXPECT_EQ(detail(2)->reloads, 1);
  EXPECT_EQ(shownPages().first, "Junk File Detail");
  EXPECT_EQ(bottom(2)->look(), pages::OverviewLook::review);
}

TEST_F(ScanAllPages, BackMidRunLeavesTheRunGoing) {
  ScriptedScans scans;
  for (int64_t m : kScanAllRowModules) scans.script(m, ScriptedScans::evenSteps(2));
  pressScan();
  bottomDetail()->backBtn->click();
  settle();
  EXPECT_EQ(shownPages(), std::make_pair(std::string("System Status Overview"), std::string("System Status Overview")));
  EXPECT_EQ(shell::RightSplitController::viewStatusDict()["System Status"], 0);
  EXPECT_EQ(overview()->scanBtn->text(), "Review");
  for (int64_t m : kScanAllRowModules) scans.finish(m);
  ASSERT_TRUE(waitFor([&] { return bottomDetail()->descptionLabel->text() == "Scan Done"; }));
  EXPECT_EQ(bottomDetail()->progressView->value(), 1000);
  pressScan();
  EXPECT_EQ(shownPages().first, "System Status Detail");
  EXPECT_TRUE(bottomDetail()->scanBtn->isEnabled());
  for (int64_t m : kScanAllRowModules) EXPECT_EQ(scans.starts(m), 1) << m;
}

TEST_F(ScanAllPages, RunningBrowserWarnsOnceAndNothingStarts) {
  ScriptedScans scans;
  scriptAll(scans, {});
  addBrowser(300, ::geteuid(), "GeckoMain", "/usr/lib/firefox-esr/firefox-esr");
  addBrowser(200, ::geteuid(), "chrome", "/opt/google/chrome/chrome");
  const size_t mark = eventMark();
  pressScan();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text.title, "Warnning");
  EXPECT_EQ(dialogs_.shown[0].text.message.toStdString(),
            settings::SettingInfo::localizedValueOf("close_chrome_browser")) << "the lower pid";
  EXPECT_EQ(dialogs_.shown[0].text.buttons, std::vector<QString>{"OK"});
  EXPECT_EQ(shownPages().first, "System Status Overview");
  EXPECT_EQ(overview()->scanBtn->text(), "Scan");
  EXPECT_EQ(SystemStatusService::scanStatus(), 0);
  for (int64_t m : kScanAllRowModules) EXPECT_EQ(scans.starts(m), 0) << m;
  const auto logged = events(mark + 1);
  ASSERT_GT(logged.size(), mark);
  EXPECT_EQ(logged[mark].first, "ScanButtonEvent");

  // Re-Scan checks too.
  overviewtest::removeProcess(root(), 200);
  overviewtest::removeProcess(root(), 300);
  pressScan();
  ASSERT_TRUE(waitFor([] { return SystemStatusService::scanStatus() == -1; }));
  settle();
  addBrowser(300, ::geteuid(), "GeckoMain", "/usr/lib/firefox-esr/firefox-esr");
  bottomDetail()->scanBtn->click();
  settle();
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].text.message.toStdString(),
            settings::SettingInfo::localizedValueOf("close_firefox_browser"));
  EXPECT_EQ(scans.starts(2), 1);
  EXPECT_EQ(SystemStatusService::scanStatus(), -1);
}

TEST_F(ScanAllPages, AfterTheFirstRunTheButtonOpensWithoutACheck) {
  addBrowser(300, ::geteuid(), "firefox", "/usr/lib/firefox/firefox");
  for (int64_t status : {1, -1}) {
    SystemStatusService::scanStatus() = status;
    openOverview(0);
    overview()->viewWillAppear();  // the first time it is already on screen
    EXPECT_EQ(overview()->scanBtn->text(), "Review");
    const size_t mark = eventMark();
    pressScan();
    EXPECT_EQ(shownPages().first, "System Status Detail") << status;
    EXPECT_TRUE(dialogs_.shown.empty());
    const auto logged = events(mark + 1);
    ASSERT_GT(logged.size(), mark);
    EXPECT_EQ(logged[mark], std::make_pair(std::string("RE-ViewButtonEvent"), std::string("System Status Review Button")));
  }
  SystemStatusService::scanStatus() = 0;
}

TEST_F(ScanAllPages, BrowserMatchUsesTheStatusMessages) {
  struct Case {
    const char* name;
    std::vector<overviewtest::FakeProcess> processes;
    std::optional<std::string> key;
  };
  const uid_t self = ::geteuid();
  const std::vector<Case> cases = {
      {"chrome", {{.pid = 10, .uid = self, .shortName = "chrome", .exe = "/opt/google/chrome/chrome"}},
       "close_chrome_browser"},
      {"chromium", {{.pid = 10, .uid = self, .shortName = "chromium", .exe = "/usr/lib/chromium/chromium"}},
       "close_chrome_browser"},
      {"GeckoMain of firefox-esr",
       {{.pid = 10, .uid = self, .shortName = "GeckoMain", .exe = "/usr/lib/firefox-esr/firefox-esr"}},
       "close_firefox_browser"},
      {"chrome_crashpad",
       {{.pid = 10, .uid = self, .shortName = "chrome_crashpad", .exe = "/opt/google/chrome/chrome_crashpad"}},
       std::nullopt},
      {"Chrome", {{.pid = 10, .uid = self, .shortName = "Chrome", .exe = "/opt/Chrome"}}, "close_chrome_browser"},
      {"another user's firefox",
       {{.pid = 10, .uid = self + 1, .shortName = "firefox", .cmdline = std::string("/usr/bin/firefox\0", 17)}},
       std::nullopt},
      {"two browsers",
       {{.pid = 12, .uid = self, .shortName = "chrome", .exe = "/opt/google/chrome/chrome"},
        {.pid = 11, .uid = self, .shortName = "firefox", .exe = "/usr/lib/firefox/firefox"}},
       "close_firefox_browser"},
  };
  for (const auto& c : cases) {
    dialogs_.shown.clear();
    std::filesystem::remove_all(root() / "proc");
    for (const auto& process : c.processes) overviewtest::addProcess(root(), process);
    EXPECT_EQ(pages::status::closeBrowserOrWarn(nullptr), !c.key.has_value()) << c.name;
    if (!c.key) {
      EXPECT_TRUE(dialogs_.shown.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(dialogs_.shown.size(), 1u) << c.name;
    EXPECT_EQ(dialogs_.shown[0].text.message.toStdString(), settings::SettingInfo::localizedValueOf(*c.key))
        << c.name;
  }
}

}  // namespace

namespace {

// A big old file is listed under a size and an age category: its row counts
// it once, as the LargeAndOld File detail pages do.
TEST_F(ScanAllPages, LargeAndOldRowCountsAFileListedTwiceOnce) {
  pagetest::CatalogueBuilder()
      .module(4)
      .category("Over5M", {{.name = "film.bin", .size = 6'000'000}})
      .category("LessThanYear", {{.name = "film.bin", .size = 6'000'000}})
      .install();
  auto& categories = *model::AppModuleService::categories(4);
  categories[1].files[0]->url = categories[0].files[0]->url;
  for (auto& row : rows()) row.state = 1;
  topDetail()->reloadData();
  EXPECT_EQ(cell(2)->categorySize->text(), "6 MB");
  EXPECT_TRUE(cell(2)->categoryReviewBtn->isVisibleTo(cell(2)));
}

}  // namespace
