// The overview pairs in the real window, offscreen, on scripted scans.
#include <algorithm>
#include <thread>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "counting_detail.h"
#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "model/page_table.h"
#include "overview_window.h"
#include "pages/framework/detail_reload.h"
#include "pages/framework/scan_animation_view.h"
#include "pages/overview/overview_members.h"
#include "pages/overview/overview_pages.h"
#include "pages/overview/shredder_overview_pages.h"
#include "pages_support/scripted_scans.h"
#include "platform/resources/bundle.h"
#include "shell/placeholder_page.h"

namespace {

using metrics::SystemStatusService;
using overviewtest::OverviewWindow;
using pages::OverviewLook;
using pagetest::ScriptedScans;

using overviewtest::CountingDetail;
using overviewtest::countingDetails;

int64_t& state(std::string_view key) { return SystemStatusService::scanDict()[std::string(key)]; }

class OverviewPages : public OverviewWindow {
 protected:
  OverviewPages() : OverviewWindow(countingDetails()) {}
  CountingDetail* detail(const pages::OverviewMember& member) const {
    return dynamic_cast<CountingDetail*>(page(0, std::string(member.detailName)));
  }
  static QString buttonText(pages::BottomOverviewPage* page) { return page->scanBtn()->text(); }
};

TEST_F(OverviewPages, NineOverviewPairsAreTheRealPages) {
  for (const auto& member : pages::overviewMembers()) {
    EXPECT_NE(top(member.moduleIndex), nullptr) << member.key;
    EXPECT_NE(bottom(member.moduleIndex), nullptr) << member.key;
    EXPECT_EQ(top(member.moduleIndex)->selectPathBtn() != nullptr, member.folderChoice) << member.key;
  }
  EXPECT_NE(dynamic_cast<pages::ShredderTopOverviewController*>(page(0, "Shredder Overview")), nullptr);
  EXPECT_NE(dynamic_cast<pages::ShredderBottomOverViewController*>(page(1, "Shredder Overview")), nullptr);
  EXPECT_NE(dynamic_cast<pages::JunkFileBottomOverViewController*>(bottom(2)), nullptr);
  EXPECT_NE(dynamic_cast<pages::PrivacyTopOverviewController*>(top(11)), nullptr);
}

// Every member through its looks: appearance at -1, 1, 0; a scan from the
// button; its done while shown (slide and reload once); the usage events.
TEST_F(OverviewPages, EveryMemberScansAndOpensItsResults) {
  ScriptedScans scans;
  for (const auto& member : pages::overviewMembers()) {
    SCOPED_TRACE(std::string(member.key));
    const int64_t index = member.moduleIndex;
    auto* t = top(index);
    auto* b = bottom(index);
    openOverview(index);

    for (int64_t s : {-1, 1, 0}) {
      state(member.key) = s;
      b->viewWillAppear();
      t->viewWillAppear();
      EXPECT_EQ(b->look(), pages::lookOfState(s));
      EXPECT_EQ(buttonText(b), QString::fromStdString(std::string(pages::titleOfLook(pages::lookOfState(s)))));
      EXPECT_EQ(b->scanBtn()->isEnabled(), s != 1);
      EXPECT_EQ(t->percentLabel()->isVisible(), s == 1);
      EXPECT_EQ(t->animationView()->isVisible(), s == 1);
      EXPECT_EQ(t->imageViews()->isVisible(), s != 1);
      EXPECT_FALSE(t->titleLabel()->text().isEmpty());
      b->scanBtn()->setEnabled(true);
    }
    t->endScan();

    scans.script(index, ScriptedScans::evenSteps(4, "item " + std::string(member.key)));
    b->scanBtn()->click();
    EXPECT_EQ(state(member.key), 1);
    EXPECT_EQ(b->look(), OverviewLook::scanning);
    EXPECT_FALSE(b->scanBtn()->isEnabled());
    EXPECT_TRUE(b->pathDesc()->isVisible());
    EXPECT_TRUE(t->animationView()->isVisible());
    ASSERT_TRUE(waitFor([&] { return t->percentLabel()->text() == "100%"; }));
    ASSERT_TRUE(waitFor([&] { return b->pathDesc()->text() == QString::fromStdString("item " + std::string(member.key) + " 4"); }));

    scans.finish(index);
    ASSERT_TRUE(waitFor([&] { return state(member.key) == -1; }));
    EXPECT_EQ(b->look(), OverviewLook::review);
    EXPECT_EQ(buttonText(b), "Review");
    EXPECT_TRUE(b->scanBtn()->isEnabled());
    EXPECT_EQ(b->pathDesc()->text(), "");
    EXPECT_FALSE(t->percentLabel()->isVisible());
    EXPECT_EQ(t->percentLabel()->text(), "");
    EXPECT_EQ(shownPages(), std::make_pair(std::string(member.detailName), std::string(member.detailName)));
    EXPECT_EQ(detail(member)->reloads, member.reloadOnDone ? 1 : 0);
    EXPECT_EQ(scans.starts(index), 1);
  }
  const auto logged = events(pages::overviewMembers().size());
  for (const auto& member : pages::overviewMembers()) {
    const std::string title =
        model::AppModuleService::appModules()[static_cast<size_t>(member.moduleIndex)].title + " Scan Button";
    EXPECT_NE(std::find(logged.begin(), logged.end(), std::make_pair(std::string("ScanButtonEvent"), title)),
              logged.end())
        << title;
  }
}

TEST_F(OverviewPages, PercentagesOfTheRunningSum) {
  auto* t = top(2);
  openOverview(2);
  struct Case {
    std::vector<float> increments;
    std::vector<QString> texts;
  };
  const std::vector<Case> cases = {
      {{0.25f, 0.25f}, {"25%", "50%"}},
      {{0.5f, 0.6f}, {"50%", "100%"}},
      {{1.0f / 3, 1.0f / 3, 1.0f / 3}, {"33%", "67%", "100%"}},
  };
  for (const auto& c : cases) {
    t->startScan();
    for (size_t i = 0; i < c.increments.size(); ++i) {
      t->percent(c.increments[i]);
      EXPECT_EQ(t->percentLabel()->text(), c.texts[i]);
    }
    t->endScan();
    EXPECT_EQ(t->percentLabel()->text(), "");
  }
  // From another thread the increment comes through the main queue.
  t->startScan();
  std::thread([t] { t->percent(0.25f); }).join();
  ASSERT_TRUE(waitFor([&] { return t->percentLabel()->text() == "25%"; }));
  // After the end: the hidden label takes it; the next scan starts again at 0.
  t->endScan();
  t->percent(0.4f);
  EXPECT_FALSE(t->percentLabel()->isVisible());
  EXPECT_EQ(t->percentLabel()->text(), "65%");
  t->startScan();
  EXPECT_EQ(t->percentLabel()->text(), "65%");
  t->percent(0.1f);
  EXPECT_EQ(t->percentLabel()->text(), "10%");
}

TEST_F(OverviewPages, DoneElsewhereWaitsForTheNextVisit) {
  ScriptedScans scans;
  scans.script(2, ScriptedScans::evenSteps(2));
  openOverview(2);
  bottom(2)->scanBtn()->click();
  ASSERT_TRUE(waitFor([&] { return scans.reported(2) == 1; }));
  openOverview(3);
  // Back during the scan: "Scanning" and the last percentage at once.
  openOverview(2);
  EXPECT_EQ(bottom(2)->look(), OverviewLook::scanning);
  EXPECT_EQ(bottom(2)->scanBtn()->text(), "Scanning");
  EXPECT_EQ(top(2)->percentLabel()->text(), "100%");
  EXPECT_EQ(top(2)->animationView()->ringCount(), 1);
  openOverview(3);
  scans.finish(2);
  ASSERT_TRUE(waitFor([&] { return state("Junk File") == -1; }));
  settle();
  EXPECT_EQ(shownPages(), std::make_pair(std::string("Clutter Overview"), std::string("Clutter Overview")));
  EXPECT_EQ(detail(*pages::overviewMember(2))->reloads, 0);

  openOverview(2);
  EXPECT_EQ(bottom(2)->scanBtn()->text(), "Review");
  const size_t mark = eventMark();
  bottom(2)->scanBtn()->click();
  EXPECT_EQ(shownPages(), std::make_pair(std::string("Junk File Detail"), std::string("Junk File Detail")));
  EXPECT_EQ(scans.starts(2), 1);
  const auto logged = events(mark + 1);
  ASSERT_EQ(logged.size(), mark + 1);
  EXPECT_EQ(logged.back(), std::make_pair(std::string("RE-ViewButtonEvent"), std::string("Junk File Review Button")));
}

TEST_F(OverviewPages, ReviewOpensResultsWhateverTheTitleSays) {
  ScriptedScans scans;
  scans.script(3, ScriptedScans::evenSteps(1));
  state("Clutter") = -1;
  openOverview(3);
  // Another language: the title is translated, the press still opens Detail.
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  bottom(3)->viewWillAppear();
  EXPECT_EQ(bottom(3)->scanBtn()->text(), "Ansehen");
  bottom(3)->scanBtn()->click();
  EXPECT_EQ(shownPages().first, "Clutter Detail");

  // After the scan of all modules left its "Re-View" on a page shown before.
  model::LanguageBundle::set(std::nullopt);
  openOverview(4);
  state("LargeAndOld File") = 1;
  openOverview(3);
  bottom(4)->systemScanDone();
  settle();
  EXPECT_EQ(bottom(4)->scanBtn()->text(), "Re-View");
  EXPECT_EQ(state("LargeAndOld File"), -1);
  bottom(4)->scanAction();
  EXPECT_EQ(shownPages().first, "LargeAndOld File Detail");
  EXPECT_EQ(scans.starts(3) + scans.starts(4), 0);
}

TEST_F(OverviewPages, SystemScanDoneOnANeverShownPageOnlySetsTheState) {
  state("Uninstall") = 1;
  bottom(8)->systemScanDone();
  settle();
  EXPECT_EQ(state("Uninstall"), -1);
  EXPECT_EQ(bottom(8)->scanBtn()->text(), "");
  openOverview(8);
  EXPECT_EQ(bottom(8)->scanBtn()->text(), "Review");
}

TEST_F(OverviewPages, ScanWhileScanningStartsNothing) {
  ScriptedScans scans;
  scans.script(2, ScriptedScans::evenSteps(1));
  openOverview(2);
  bottom(2)->scan();
  ASSERT_TRUE(waitFor([&] { return scans.running(2); }));
  bottom(2)->scan();
  settle();
  EXPECT_EQ(scans.starts(2), 1);
  scans.finish(2);
  ASSERT_TRUE(waitFor([&] { return state("Junk File") == -1; }));
  // A Re-Scan from the results starts anew.
  bottom(2)->scan();
  ASSERT_TRUE(waitFor([&] { return scans.starts(2) == 2; }));
  scans.finish(2);
  ASSERT_TRUE(waitFor([&] { return state("Junk File") == -1; }));
}

TEST_F(OverviewPages, AModuleWithoutAScanDoesNotStayScanning) {
  ScriptedScans scans;  // no script for Clutter: its scan cannot start
  openOverview(3);
  bottom(3)->scanBtn()->click();
  ASSERT_TRUE(waitFor([&] { return state("Clutter") == -1; }));
  EXPECT_TRUE(bottom(3)->scanBtn()->isEnabled());
  EXPECT_EQ(bottom(3)->look(), OverviewLook::review);
}

TEST_F(OverviewPages, APageGoneWithItsScanRunningIsNotCalled) {
  ScriptedScans scans;
  scans.script(2, ScriptedScans::evenSteps(3));
  auto* loose = new pages::JunkFileBottomOverViewController();
  loose->scan();
  ASSERT_TRUE(waitFor([&] { return scans.running(2); }));
  delete loose;
  scans.finish(2);
  settle(std::chrono::milliseconds(100));
  EXPECT_FALSE(scans.running(2));
  EXPECT_EQ(state("Junk File"), 1);  // nobody left to mark it
}

TEST_F(OverviewPages, ShredderOpensItsDetailAndFollowsTheLanguage) {
  openOverview(9);
  auto* b = dynamic_cast<pages::ShredderBottomOverViewController*>(page(1, "Shredder Overview"));
  auto* t = dynamic_cast<pages::ShredderTopOverviewController*>(page(0, "Shredder Overview"));
  EXPECT_EQ(b->scanBtn()->text(), "Select Files");
  EXPECT_FALSE(t->titleLabel()->text().isEmpty());
  const platform::Bundle german(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj");
  model::LanguageBundle::set(german);
  b->viewWillAppear();
  t->viewWillAppear();
  EXPECT_EQ(b->scanBtn()->text().toStdString(), german.localizedString("Select Files", "English"));
  EXPECT_NE(b->scanBtn()->text(), "Select Files");
  const size_t mark = eventMark();
  b->scanBtn()->click();
  EXPECT_EQ(shownPages(), std::make_pair(std::string("Shredder Detail"), std::string("Shredder Detail")));
  const auto logged = events(mark + 1);
  ASSERT_EQ(logged.size(), mark + 1);
  EXPECT_EQ(eventMark(), mark + 1);
  EXPECT_EQ(logged.back().first, "RE-ViewButtonEvent");
  EXPECT_EQ(logged.back().second, model::AppModuleService::appModules()[9].title + " Review Button");
}

}  // namespace
