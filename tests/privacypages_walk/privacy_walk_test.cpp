// The Privacy Detail pages end to end on a real X server with the real scan
// and cleaners: Chrome and Firefox profiles in the home folder, a scan, a
// kind of Chrome and a Firefox cookie checked, a clean refused while the
// user's Firefox runs (its real alert), then, Firefox gone, the clean, the
// clean-done pages and the lists left. A screenshot per step.
#include <unistd.h>

#include <deque>
#include <filesystem>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "overview/fake_proc.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "shell/clean_done_hand_over.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/privacy/privacy_bottom_detail_controller.h"
#include "pages/modules/privacy/privacy_clean_end.h"
#include "pages/modules/privacy/privacy_top_detail_controller.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages_support/xvfb_walk.h"
#include "privacypages/browser_profiles.h"
#include "shell/right_split_controller.h"

namespace {

namespace fs = std::filesystem;
using privacypagestest::rows;

// Answers the real alerts as they come up, in order: presses the button
// with the given title, after a screenshot of the alert when named.
class AlertScript {
 public:
  explicit AlertScript(pagetest::XvfbWalk& walk) : walk_(walk) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
    poll_.start(20);
  }
  void expect(QString button, std::string shotName = {}) { pending_.push_back({std::move(button), std::move(shotName)}); }
  bool done() const { return pending_.empty(); }
  std::vector<QString> seen;  // title and text of each alert answered

 private:
  void answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box == last_ || pending_.empty()) return;
    last_ = box;
    const auto [button, shotName] = pending_.front();
    pending_.pop_front();
    seen.push_back(box->text() + " / " + box->informativeText());
    if (!shotName.empty()) walk_.shot(shotName, box);
    for (QAbstractButton* b : box->buttons())
      if (b->text() == button) return b->click();
    ADD_FAILURE() << "no button " << button.toStdString() << " in " << seen.back().toStdString();
    box->reject();
  }

  pagetest::XvfbWalk& walk_;
  QTimer poll_;
  QPointer<QMessageBox> last_;
  std::deque<std::pair<QString, std::string>> pending_;
};

class Walk {
 public:
  explicit Walk(pagetest::XvfbWalk& walk) : walk_(walk) {}
  shell::ViewController* page(int half, const std::string& name) const {
    return walk_.split()->childViewController(half)->childViewController(*model::PageTable::childIndex(name));
  }
  pages::PrivacyTopDetailController* top() const {
    return dynamic_cast<pages::PrivacyTopDetailController*>(page(0, "Privacy Detail"));
  }
  pages::PrivacyBottomDetailController* bar() const {
    return dynamic_cast<pages::PrivacyBottomDetailController*>(page(1, "Privacy Detail"));
  }
  bool shows(const std::string& name) {
    return walk_.waitFor([&] { return walk_.shownPages() == std::vector<std::string>{name, name}; },
                         std::chrono::seconds(60));
  }
  QModelIndex kind(const std::string& name) const {
    auto& dd = top()->detailDD();
    for (int r = 0; r < dd.rowCount(); ++r)
      if (dd.nodeAt(dd.index(r, 0))->name == name) return dd.index(r, 0);
    return {};
  }
  // Clicks the check box of an outline row, as the user does.
  void clickBox(const QModelIndex& row) {
    auto* outline = top()->detailOutlineView();
    outline->scrollTo(row);
    walk_.click(outline->viewport(), pages::DetailCellView::layoutOf(outline->visualRect(row)).check.center());
  }
  // Clicks the browser's row (its name, not its box).
  void chooseBrowser(int64_t category) {
    auto* table = top()->categoryTableView();
    const QRect row = table->visualRect(table->model()->index(top()->categoryDD().rowOfCategory(category), 0));
    walk_.click(table->viewport(), QPoint(row.center().x(), row.center().y()));
  }

 private:
  pagetest::XvfbWalk& walk_;
};

// Entries, not the bar's items: a whole kind counts all of its entries.
int64_t checkedCount() { return pages::checkedTraces(*model::AppModuleService::categories(11)); }

TEST(PrivacyPagesWalk, ScansChecksWarnsAndCleans) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  Walk w(walk);
  const fs::path chrome = privacypagestest::buildChromeProfile(walk.home());
  const fs::path firefox = privacypagestest::buildFirefoxProfile(walk.home());
  fs::copy(fs::path(SWEEPORA_SOURCE_DIR) / "tests/fixtures/host/laptop", walk.root(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);

  walk.launch();
  walk.clickSidebarRow(11);
  ASSERT_TRUE(w.shows("Privacy Overview"));
  walk.click(dynamic_cast<pages::BottomOverviewPage*>(w.page(1, "Privacy Overview"))->scanBtn());
  ASSERT_TRUE(w.shows("Privacy Detail"));
  ASSERT_TRUE(w.kind("Visit History").isValid());
  walk.shot("privacy_01_chrome_traces");

  // A visit's row under the pointer shows its button, which opens the address.
  auto* outline = w.top()->detailOutlineView();
  outline->expand(w.kind("Visit History"));
  walk.pump();
  const QModelIndex visit = w.top()->detailDD().index(0, 0, w.kind("Visit History"));
  walk.hoverItem(outline, visit);
  walk.shot("privacy_02_visit_button");
  const size_t opened = walk.workspace().opened.size();
  walk.click(outline->viewport(), pages::DetailCellView::layoutOf(outline->visualRect(visit)).reveal.center());
  ASSERT_EQ(walk.workspace().opened.size(), opened + 1);
  EXPECT_EQ(walk.workspace().opened.back().toString(), "https://a.example/");
  outline->collapse(w.kind("Visit History"));

  // Chrome's Visit History, whole; then a Firefox cookie, its kind opened.
  w.clickBox(w.kind("Visit History"));
  EXPECT_EQ(checkedCount(), 3);
  w.chooseBrowser(1);
  ASSERT_EQ(w.top()->categoryRow(), 1);
  const QModelIndex cookies = w.kind("Cookies");
  ASSERT_TRUE(cookies.isValid());
  w.top()->detailOutlineView()->expand(cookies);
  walk.pump();
  w.clickBox(w.top()->detailDD().index(0, 0, cookies));
  EXPECT_EQ(checkedCount(), 4);
  walk.hoverItem(w.top()->detailOutlineView(), w.top()->detailDD().index(0, 0, cookies));
  walk.shot("privacy_03_checked_firefox_cookie");

  // The user's Firefox runs: the confirmation, then its warning; nothing changes.
  overviewtest::addProcess(walk.root(), {.pid = 4242,
                                         .uid = ::geteuid(),
                                         .shortName = "GeckoMain",
                                         .exe = "/usr/lib/firefox-esr/firefox-esr",
                                         .cmdline = std::string("/usr/lib/firefox-esr/firefox-esr\0", 33)});
  const std::string before = privacypagestest::treeDigest(walk.home());
  {
    AlertScript alerts(walk);
    alerts.expect("Confirm", "privacy_04_confirmation");
    alerts.expect("OK", "privacy_05_firefox_warning");
    walk.click(w.bar()->cleanBtn());
    ASSERT_TRUE(walk.waitFor([&] { return alerts.done(); }));
    ASSERT_EQ(alerts.seen.size(), 2u);
    EXPECT_TRUE(alerts.seen[1].startsWith("Warnning / ")) << alerts.seen[1].toStdString();
    EXPECT_TRUE(alerts.seen[1].contains("Firefox")) << alerts.seen[1].toStdString();
  }
  walk.pump(std::chrono::milliseconds(200));
  EXPECT_FALSE(w.bar()->isCleaning());
  EXPECT_EQ(privacypagestest::treeDigest(walk.home()), before);
  EXPECT_EQ(checkedCount(), 4);

  // Firefox ends: the clean runs and the clean-done pages show what went.
  overviewtest::removeProcess(walk.root(), 4242);
  {
    AlertScript alerts(walk);
    alerts.expect("Confirm");
    walk.click(w.bar()->cleanBtn());
    ASSERT_TRUE(w.shows("cleanDoneView"));
    EXPECT_TRUE(alerts.done());
  }
  EXPECT_GT(shell::CleanDoneHandOver::cleanSize, 0);
  EXPECT_EQ(shell::CleanDoneHandOver::moduleIndex, 11);
  walk.shot("privacy_06_clean_done");
  EXPECT_EQ(rows(chrome / "History", "select count(*) from visits"), "0\n");
  EXPECT_EQ(rows(chrome / "Cookies", "select count(*) from cookies"), "2\n");
  EXPECT_EQ(rows(firefox / "cookies.sqlite", "select host from moz_cookies order by host"), "cook.example\n");
  EXPECT_EQ(rows(firefox / "places.sqlite", "select count(*) from moz_historyvisits"), "2\n");

  // Back: the lists without what went, every box clear.
  auto* done = dynamic_cast<pages::RightBottomCleanDoneViewController*>(w.page(1, "cleanDoneView"));
  ASSERT_NE(done, nullptr);
  walk.click(done->backBtn());
  ASSERT_TRUE(w.shows("Privacy Detail"));
  EXPECT_EQ(checkedCount(), 0);
  EXPECT_EQ(w.top()->categoryRow(), 1);
  const QModelIndex left = w.kind("Cookies");
  ASSERT_TRUE(left.isValid());
  EXPECT_EQ(w.top()->detailDD().rowCount(left), 1);
  walk.shot("privacy_07_after_clean_firefox");
  w.chooseBrowser(0);
  walk.shot("privacy_08_after_clean_chrome");
}

}  // namespace
