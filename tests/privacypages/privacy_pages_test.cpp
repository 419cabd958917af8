// The Privacy Detail pair in the real window, offscreen: small Chrome and
// Firefox profiles read by the real scan, the lists and their boxes, the
// browser gate on a fixture /proc, and cleans that go, fail or are refused.
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/services.h"
#include "overview/fake_proc.h"
#include "shell/clean_done_hand_over.h"
#include "pages/modules/privacy/privacy_cell_view.h"
#include "privacy/privacy_activity.h"
#include "privacypages/browser_profiles.h"
#include "privacypages/privacy_window.h"
#include "settings/setting_info.h"
#include "shell/left_table_view_controller.h"

namespace {

using privacypagestest::PrivacyWindow;
using privacypagestest::rows;
using Pages = std::pair<std::string, std::string>;

constexpr size_t kChrome = 0;
constexpr size_t kFirefox = 1;

class PrivacyPages : public PrivacyWindow {
 protected:
  int64_t selectedCount() const { return model::Services::calculateModuleSizeAndNumber(kPrivacy).number; }
  QString settingText(const char* key) const {
    return QString::fromStdString(settings::SettingInfo::localizedValueOf(key));
  }
  std::vector<QString> alertTitles(size_t from) const {
    std::vector<QString> titles;
    for (size_t i = from; i < dialogs_.shown.size(); ++i) titles.push_back(dialogs_.shown[i].text.title);
    return titles;
  }
  void runFirefox() {
    overviewtest::addProcess(root(), {.pid = 4242,
                                      .uid = ::geteuid(),
                                      .shortName = "GeckoMain",
                                      .exe = "/usr/lib/firefox-esr/firefox-esr",
                                      .cmdline = std::string("/usr/lib/firefox-esr/firefox-esr\0", 33)});
  }
  // Checks the first entry of a kind of the shown browser.
  void checkFirstEntry(const std::string& kind) {
    const QModelIndex parent = kindRow(kind);
    ASSERT_TRUE(parent.isValid()) << kind;
    clickRowBox(topPage()->detailDD().index(0, 0, parent));
  }
  std::filesystem::path chromeStore(const char* name) const { return home() / ".config/google-chrome/Default" / name; }
  std::filesystem::path firefoxStore(const char* name) const {
    return home() / ".mozilla/firefox/abc.default-release" / name;
  }
};

TEST_F(PrivacyPages, FirstAppearanceShowsThreeBrowsersAndNoTraces) {
  openDetail();
  ASSERT_NE(topPage(), nullptr);
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(shownPages(), (Pages{"Privacy Detail", "Privacy Detail"}));
  EXPECT_EQ(topPage()->categoryDD().rowCount(), 3);
  const auto selected = topPage()->categoryTableView()->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0].row(), 0);
  EXPECT_EQ(topPage()->detailDD().rowCount(), 0);
  EXPECT_EQ(bar()->cleanBtn()->text(), "Clean");
  EXPECT_EQ(bar()->reScanBtn()->text(), "Re-Scan");
  EXPECT_TRUE(bar()->selectItemNumberAndSizeLabel()->text().endsWith("/0 Item Selected"));
}

TEST_F(PrivacyPages, ABrowserBoxWhileAnotherShowsChecksItAndShowsIt) {
  scanProfiles();
  ASSERT_EQ(topPage()->categoryRow(), 0);
  const QString before = bar()->selectItemNumberAndSizeLabel()->text();
  clickBrowserBox(kFirefox);
  EXPECT_EQ(topPage()->categoryRow(), 1);
  EXPECT_EQ(categoryState(kFirefox), 1);
  EXPECT_EQ(categoryState(kChrome), 0);
  for (const auto& kind : (*model::AppModuleService::categories(kPrivacy))[kFirefox].files) {
    EXPECT_EQ(kind->checked, 1) << kind->name;
    for (const auto& entry : kind->children) EXPECT_EQ(entry->checked, 1) << entry->name;
  }
  // The outline shows Firefox now, and the table's record read its state again.
  EXPECT_NE(kindRow("Cookies"), QModelIndex());
  EXPECT_EQ(topPage()->detailDD().nodeAt(kindRow("Cookies")), kindNode(kFirefox, "Cookies").get());
  EXPECT_EQ(topPage()->categoryDD().rowAt(topPage()->categoryDD().rowOfCategory(1))->state, 1);
  EXPECT_NE(bar()->selectItemNumberAndSizeLabel()->text(), before);
  EXPECT_EQ(usageEvents({"CategoryButtonEvent"}, 1),
            (std::vector<std::pair<std::string, std::string>>{{"CategoryButtonEvent", "Firefox Category Button"}}));
}

TEST_F(PrivacyPages, EntryBoxesMixTheirKindAndBrowser) {
  scanProfiles();
  const auto visits = kindNode(kChrome, "Visit History");
  ASSERT_NE(visits, nullptr);
  ASSERT_EQ(visits->children.size(), 3u);
  topPage()->detailOutlineView()->expand(kindRow("Visit History"));
  checkFirstEntry("Visit History");
  EXPECT_EQ(visits->checked, -1);
  EXPECT_EQ(categoryState(kChrome), -1);
  EXPECT_EQ(topPage()->categoryDD().rowAt(0)->state, -1);
  EXPECT_EQ(selectedCount(), 1);
  const QModelIndex parent = kindRow("Visit History");
  for (int r = 1; r < 3; ++r) clickRowBox(topPage()->detailDD().index(r, 0, parent));
  EXPECT_EQ(visits->checked, 1);
  EXPECT_EQ(selectedCount(), 1);  // the bar counts a whole kind once
  // A mixed kind's box turns on.
  clickRowBox(topPage()->detailDD().index(0, 0, parent));
  ASSERT_EQ(visits->checked, -1);
  clickRowBox(parent);
  EXPECT_EQ(visits->checked, 1);
}

TEST_F(PrivacyPages, SearchFiltersKindsInEveryBrowserByTheirStoredNames) {
  scanProfiles();
  topPage()->searchField()->setText("cook");
  EXPECT_EQ(kindNames(), std::vector<std::string>{"Cookies"});
  EXPECT_EQ(topPage()->detailDD().rowCount(kindRow("Cookies")), 2);  // all its entries
  topPage()->selectCategoryRow(1);
  EXPECT_EQ(kindNames(), std::vector<std::string>{"Cookies"});
  topPage()->searchField()->clear();
  std::vector<std::string> all;
  for (const auto& kind : (*model::AppModuleService::categories(kPrivacy))[kFirefox].files) all.push_back(kind->name);
  EXPECT_GT(all.size(), 1u);
  EXPECT_EQ(kindNames(), all);
}

TEST_F(PrivacyPages, SelectAllCoversTheShownKindsWhateverIsExpanded) {
  scanProfiles();
  auto* outline = topPage()->detailOutlineView();
  outline->expand(kindRow("Visit History"));
  ASSERT_GT(topPage()->detailDD().rowCount(kindRow("Visit History")), 0);
  topPage()->selectDetailBtn()->click();
  for (const auto& kind : (*model::AppModuleService::categories(kPrivacy))[kChrome].files)
    EXPECT_EQ(kind->checked, 1) << kind->name;
  EXPECT_EQ(categoryState(kFirefox), 0);
  // Reloading keeps the kind open.
  EXPECT_TRUE(outline->isExpanded(kindRow("Visit History")));
  EXPECT_EQ(topPage()->selectDetailBtn()->text(), "Deselect All");

  // Off again, then on for what the search shows only.
  topPage()->selectDetailBtn()->click();
  EXPECT_EQ(categoryState(kChrome), 0);
  topPage()->searchField()->setText("cook");
  topPage()->selectDetailBtn()->click();
  EXPECT_EQ(kindNode(kChrome, "Cookies")->checked, 1);
  EXPECT_EQ(kindNode(kChrome, "Visit History")->checked, 0);
  EXPECT_EQ(categoryState(kChrome), -1);
}

TEST_F(PrivacyPages, RowButtonsFollowTheLinkRule) {
  scanProfiles();
  auto* outline = topPage()->detailOutlineView();
  auto* cell = dynamic_cast<pages::PrivacyCellView*>(outline->cellView());
  ASSERT_NE(cell, nullptr);
  const QModelIndex visits = kindRow("Visit History");
  outline->expand(visits);
  // A kind row has no button: pressing where it would be does nothing.
  cell->setHoveredRow(visits);
  const size_t opened = workspace_.opened.size();  // the welcome page opens at the first start
  cell->showFolder("", topPage());
  EXPECT_EQ(workspace_.opened.size(), opened);
  EXPECT_TRUE(workspace_.revealed.empty());
  const QModelIndex entry = topPage()->detailDD().index(0, 0, visits);
  cell->setHoveredRow(entry);
  cell->showFolder("", topPage());
  ASSERT_EQ(workspace_.opened.size(), opened + 1);
  EXPECT_EQ(workspace_.opened.back().toString(), "https://a.example/");
  EXPECT_TRUE(dialogs_.shown.empty());
  // Painting works the rows' rules out once.
  outline->grab();
  EXPECT_GT(topPage()->detailDD().cachedRules(), 0u);
}

TEST_F(PrivacyPages, ARunningFirefoxStopsCleanAndReScanAfterTheConfirmation) {
  scanProfiles();
  runFirefox();
  checkFirstEntry("Visit History");  // Chrome only
  const std::string history = privacypagestest::treeDigest(home());

  // Cancel: no gate.
  dialogs_.answers = {1};
  const size_t start = dialogs_.shown.size();
  bar()->cleanBtn()->click();
  settle();
  EXPECT_EQ(alertTitles(start), std::vector<QString>{"Confirmation"});

  // Confirmed: one warning naming Firefox, nothing cleaned.
  const size_t confirmed = dialogs_.shown.size();
  bar()->cleanBtn()->click();
  settle(std::chrono::milliseconds(100));
  EXPECT_EQ(alertTitles(confirmed), (std::vector<QString>{"Confirmation", "Warnning"}));
  EXPECT_EQ(dialogs_.shown.back().text.message, settingText("close_firefox_browser"));
  EXPECT_EQ(dialogs_.shown.back().text.buttons, std::vector<QString>{"OK"});
  EXPECT_FALSE(bar()->isCleaning());
  EXPECT_TRUE(bar()->cleanBtn()->isEnabled());
  EXPECT_EQ(selectedCount(), 1);

  // Re-Scan: the warning, no switch, no scan.
  const size_t rescan = dialogs_.shown.size();
  bar()->reScanBtn()->click();
  settle(std::chrono::milliseconds(100));
  EXPECT_EQ(alertTitles(rescan), std::vector<QString>{"Warnning"});
  EXPECT_EQ(shownPages(), (Pages{"Privacy Detail", "Privacy Detail"}));
  EXPECT_EQ(metrics::SystemStatusService::scanDict()["Privacy"], -1);
  EXPECT_EQ(privacypagestest::treeDigest(home()), history);

  // The events, whatever the gate said.
  EXPECT_EQ(usageEvents({"CleanButtonEvent", "RE-ScanButtonEvent"}, 3),
            (std::vector<std::pair<std::string, std::string>>{{"CleanButtonEvent", "Privacy Clean Button"},
                                                              {"CleanButtonEvent", "Privacy Clean Button"},
                                                              {"RE-ScanButtonEvent", "Privacy Rescan Button"}}));
}

TEST_F(PrivacyPages, ACleanRemovesTheCheckedTracesAndShowsWhatWent) {
  scanProfiles();
  checkFirstEntry("Visit History");
  topPage()->selectCategoryRow(1);
  checkFirstEntry("Cookies");
  ASSERT_EQ(selectedCount(), 2);

  bar()->cleanBtn()->click();
  // While it runs: Clean, Re-Scan and the boxes are off; Back is not.
  EXPECT_TRUE(bar()->isCleaning());
  EXPECT_FALSE(bar()->cleanBtn()->isEnabled());
  EXPECT_EQ(bar()->cleanBtn()->text(), "Cleanning");
  EXPECT_FALSE(bar()->reScanBtn()->isEnabled());
  EXPECT_TRUE(bar()->backBtn()->isEnabled());
  EXPECT_FALSE(topPage()->selectCategoryBtn()->isEnabled());
  EXPECT_FALSE(topPage()->selectDetailBtn()->isEnabled());
  EXPECT_FALSE(topPage()->categoryTableView()->isEnabled());
  topPage()->detailUpdateStatus(kindRow("Cookies"));  // ignored
  ASSERT_TRUE(waitForCleanEnd());
  settle();

  EXPECT_EQ(shownPages(), (Pages{"cleanDoneView", "cleanDoneView"}));
  EXPECT_EQ(rows(chromeStore("History"), "select count(*) from visits"), "2\n");
  EXPECT_EQ(rows(firefoxStore("cookies.sqlite"), "select count(*) from moz_cookies"), "1\n");
  EXPECT_EQ(kindNode(kChrome, "Visit History")->children.size(), 2u);
  EXPECT_EQ(kindNode(kFirefox, "Cookies")->children.size(), 1u);
  EXPECT_EQ(selectedCount(), 0);
  EXPECT_TRUE(bar()->cleanBtn()->isEnabled());
  EXPECT_TRUE(bar()->reScanBtn()->isEnabled());
  EXPECT_EQ(bar()->cleanBtn()->text(), "Clean");
  EXPECT_TRUE(topPage()->selectDetailBtn()->isEnabled());
  EXPECT_EQ(topPage()->categoryRow(), 1);  // the browser shown before
  EXPECT_EQ(topPage()->selectCategoryBtn()->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dialogs_.titles() == std::vector<QString>{"Confirmation"});
}

TEST_F(PrivacyPages, ACleanOfNothingShowsZeroDone) {
  scanProfiles();
  const std::string before = privacypagestest::treeDigest(home());
  bar()->cleanBtn()->click();
  ASSERT_TRUE(waitForCleanEnd());
  settle();
  EXPECT_EQ(dialogs_.titles(), std::vector<QString>{"Confirmation"});
  EXPECT_EQ(shownPages(), (Pages{"cleanDoneView", "cleanDoneView"}));
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 0);
  EXPECT_EQ(privacypagestest::treeDigest(home()), before);
}

TEST_F(PrivacyPages, APartlyFailedCleanAlertsAndKeepsWhatStayedChecked) {
  scanProfiles();
  checkFirstEntry("Visit History");
  topPage()->selectCategoryRow(1);
  checkFirstEntry("Cookies");
  // Chrome's history store is gone: its entry cannot be removed.
  std::filesystem::remove(chromeStore("History"));

  bar()->cleanBtn()->click();
  ASSERT_TRUE(waitForCleanEnd());
  settle();
  ASSERT_EQ(dialogs_.titles(), (std::vector<QString>{"Confirmation", "Clean Failed"}));
  EXPECT_EQ(dialogs_.shown.back().text.message, "1 items could not be removed.");
  // Clean-done for the cookie that went; the visit stays listed and checked.
  EXPECT_EQ(shownPages(), (Pages{"cleanDoneView", "cleanDoneView"}));
  EXPECT_EQ(kindNode(kChrome, "Visit History")->children.size(), 3u);
  EXPECT_EQ(kindNode(kChrome, "Visit History")->children[0]->checked, 1);
  EXPECT_EQ(selectedCount(), 1);
}

TEST_F(PrivacyPages, ACleanRefusedWhileAScanHoldsTheStoresOnlyAlerts) {
  scanProfiles();
  checkFirstEntry("Visit History");
  {
    auto turn = privacy::PrivacyActivity::tryBegin();
    ASSERT_NE(turn, nullptr);
    bar()->cleanBtn()->click();
    ASSERT_TRUE(waitForCleanEnd());
  }
  settle();
  ASSERT_EQ(dialogs_.titles(), (std::vector<QString>{"Confirmation", "Clean Failed"}));
  EXPECT_EQ(dialogs_.shown.back().text.message, "The clean did not finish.\n1 items could not be removed.");
  EXPECT_EQ(shownPages(), (Pages{"Privacy Detail", "Privacy Detail"}));
  EXPECT_EQ(selectedCount(), 1);
  EXPECT_EQ(rows(chromeStore("History"), "select count(*) from visits"), "3\n");
}

// The clean takes entries out of the catalogue's lists under the outline:
// until it ends, the outline shows its own copy of the kinds it showed.
TEST_F(PrivacyPages, WhileACleanRunsTheOutlineKeepsWhatItShowed) {
  scanProfiles();
  auto visits = kindNode(kChrome, "Visit History");
  topPage()->detailOutlineView()->expand(kindRow("Visit History"));
  topPage()->setCleaning(true);
  EXPECT_NE(topPage()->detailDD().nodeAt(kindRow("Visit History")), visits.get());
  const model::FolderInfo* first = visits->children[0].get();
  visits->children.erase(visits->children.begin());  // as the clean's last step does
  topPage()->reloadData();                           // an appearance meanwhile
  ASSERT_EQ(topPage()->detailDD().rowCount(kindRow("Visit History")), 3);
  EXPECT_EQ(topPage()->detailDD().nodeAt(topPage()->detailDD().index(0, 0, kindRow("Visit History"))), first);
  topPage()->detailOutlineView()->grab();  // paints the entry the catalogue no longer holds
  topPage()->setCleaning(false);
  topPage()->reloadData();
  EXPECT_EQ(topPage()->detailDD().nodeAt(kindRow("Visit History")), visits.get());
  EXPECT_EQ(topPage()->detailDD().rowCount(kindRow("Visit History")), 2);
  EXPECT_TRUE(topPage()->detailOutlineView()->isExpanded(kindRow("Visit History")));
}

TEST_F(PrivacyPages, ACleanEndingWhileAnotherModuleIsShownOnlyReloads) {
  scanProfiles();
  checkFirstEntry("Visit History");
  bar()->cleanBtn()->click();
  ASSERT_TRUE(bar()->isCleaning());
  // The clean waits for the main queue, so it cannot end before this.
  sidebar()->convertToNewView(2, 0);
  ASSERT_TRUE(waitForCleanEnd());
  settle();
  EXPECT_EQ(shownPages(), (Pages{"Junk File Overview", "Junk File Overview"}));
  EXPECT_TRUE(bar()->cleanBtn()->isEnabled());
  EXPECT_EQ(kindNode(kChrome, "Visit History")->children.size(), 2u);
  EXPECT_EQ(topPage()->detailDD().rowCount(kindRow("Visit History")), 2);
}

TEST_F(PrivacyPages, BackAndReScanReturnToTheOverview) {
  scanProfiles();
  bar()->backBtn()->click();
  settle();
  EXPECT_EQ(shownPages(), (Pages{"Privacy Overview", "Privacy Overview"}));
  openDetail();
  bar()->reScanBtn()->click();
  // No browser runs: back to the overview, the scan runs and opens the results again.
  EXPECT_TRUE(waitFor([&] {
    return shownPages() == Pages{"Privacy Detail", "Privacy Detail"} &&
           metrics::SystemStatusService::scanDict()["Privacy"] == -1;
  }));
  EXPECT_EQ(usageEvents({"BackButtonEvent", "RE-ScanButtonEvent"}, 2),
            (std::vector<std::pair<std::string, std::string>>{{"BackButtonEvent", "Privacy Back Button"},
                                                              {"RE-ScanButtonEvent", "Privacy Rescan Button"}}));
}

}  // namespace
