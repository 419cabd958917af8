// The scan of all modules end to end on a real X server with the real
// engines: a home with one finding per module, Scan from the System Status
// overview, every row's size and Review, Duplicate's results opened from its
// row, the sidebar and Back, a running Firefox refusing Re-Scan, a second
// run, and the popover's graphs. Nothing in the home folder changes. A
// screenshot per stop.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "metrics/system_status_service.h"
#include "model/page_table.h"
#include "overview/fake_proc.h"
#include "pages/framework/byte_count_text.h"
#include "pages/status/battery_view.h"
#include "pages/status/cpu_view.h"
#include "pages/status/disk_view.h"
#include "pages/status/scan_all_rows.h"
#include "pages/status/status_bottom_detail_controller.h"
#include "pages/status/status_bottom_overview_controller.h"
#include "pages/status/status_top_detail_controller.h"
#include "pages/status/status_view_controller.h"
#include "pages/status/system_status_cell_view.h"
#include "pages_support/xvfb_walk.h"
#include "shell/app_delegate.h"
#include "shell/popover.h"
#include "shell/right_split_controller.h"
#include "support/file_tree.h"
#include "support/picture_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using metrics::SystemStatusService;
using pages::status::StatusBottomDetailController;
using pages::status::StatusBottomOverviewController;
using pages::status::StatusTopDetailController;
using pages::status::SystemStatusCellView;

// The stops share one running application and one home, so their order matters: Review, the
// sidebar and Re-Scan all act on the state the first scan leaves behind.
TEST(ScanAllWalk, ScansEveryModuleReviewsAndWarns) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  // One finding per module.
  walk.writeFile(".cache/app/blob.bin", std::string(4096, 'j'));
  // Together the two cache files hold 5096 bytes, the total that row 0 has to show after the scan.
  walk.writeFile(".cache/other/data.tmp", std::string(1000, 'k'));
  walk.writeFile("Documents/a.txt", "the same words");
  // The same text as a.txt under another name, so the pair differs in path only.
  walk.writeFile("Documents/b.txt", "the same words");
  const auto scene = testsupport::makeScene(7, 320, 240);
  testsupport::writePng(walk.makeDir("Desktop").string() + "/one.png", scene);
  // The same scene brightened by 4: the pictures look alike, but their pixels differ, so they are
  // no byte-for-byte copies.
  testsupport::writePng(walk.home().string() + "/Desktop/two.png", testsupport::brightened(scene, 4));
  // 6 MiB is 6291456 bytes, just over the 5 MB where the catalogue's second size category begins.
  walk.writeFile("big/film.bin", std::string(6 * 1024 * 1024, 'b'));
  walk.writeFile(".config/autostart/notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
  // Lays the host fixture over the walk's root. Links are copied as links, and files that are
  // already there are replaced instead of making the copy throw.
  fs::copy(fs::path(SWEEPORA_SOURCE_DIR) / "tests/fixtures/host/laptop", walk.root(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);
  // Taken after the last fixture file is written and before the launch, so the comparison at the
  // end covers everything the application did.
  const auto homeBefore = testsupport::fileTreeContents(walk.home());

  shell::Application& app = walk.launch();
  // Half 0 is the upper page and half 1 the lower one. The name has to be in the page table,
  // because the lookup result is dereferenced without a check.
  auto page = [&](int half, const std::string& name) {
    return walk.split()->childViewController(half)->childViewController(*model::PageTable::childIndex(name));
  };
  // A page of another type makes the cast null, and the ASSERTs below stop the test before a later
  // step uses it.
  auto* overview = dynamic_cast<StatusBottomOverviewController*>(page(1, "System Status Overview"));
  auto* top = dynamic_cast<StatusTopDetailController*>(page(0, "System Status Detail"));
  auto* bottom = dynamic_cast<StatusBottomDetailController*>(page(1, "System Status Detail"));
  ASSERT_NE(overview, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  // Both halves have to show the same page, hence the name twice. The wait ends as soon as they
  // do, or fails after 60 seconds.
  auto shows = [&](const std::string& name) {
    return walk.waitFor([&] { return walk.shownPages() == std::vector<std::string>{name, name}; }, 60s);
  };
  // Finds the row's widget anew on each call; the result is null when the row has no widget of
  // this type.
  auto cell = [&](int row) {
    return qobject_cast<SystemStatusCellView*>(top->categoryView->indexWidget(top->categoryView->model()->index(row, 0)));
  };
  ASSERT_TRUE(shows("System Status Overview"));
  EXPECT_EQ(overview->scanBtn->text(), "Scan");
  walk.shot("scanall_01_overview");

  // Scan: every module at once, then each row's size and Review.
  walk.click(overview->scanBtn);
  ASSERT_TRUE(shows("System Status Detail"));
  walk.shot("scanall_02_detail_pages");
  // The long limit leaves room for all the real engines to finish.
  ASSERT_TRUE(walk.waitFor([&] { return bottom->descptionLabel->text() == "Scan Done"; }, 120s));
  walk.pump(200ms);
  // -1 is the status with no scan running; the checks further down rely on the same value.
  EXPECT_EQ(SystemStatusService::scanStatus(), -1);
  EXPECT_EQ(bottom->progressView->value(), StatusBottomDetailController::kBarMaximum);
  EXPECT_TRUE(bottom->scanBtn->isEnabled());
  // The null check is an ASSERT because the lines after it dereference the cell.
  for (int row = 0; row < 8; ++row) {
    ASSERT_NE(cell(row), nullptr) << row;
    EXPECT_TRUE(cell(row)->categoryReviewBtn->isVisible()) << row;
    EXPECT_FALSE(cell(row)->categorySize->text().isEmpty()) << row;
    EXPECT_FALSE(cell(row)->progressIndicator->isVisible()) << row;
  }
  // The expected text goes through the page's own formatting helpers, so the check is about the
  // sum, 4096 + 1000, and not about how units are written.
  EXPECT_EQ(cell(0)->categorySize->text().toStdString(), pages::status::cutToUnits(pages::byteCountText(4096 + 1000)));
  walk.shot("scanall_03_scan_done");

  // Review on Duplicate.
  walk.click(cell(3)->categoryReviewBtn);
  ASSERT_TRUE(shows("Duplicate Detail"));
  walk.shot("scanall_04_duplicate_detail");

  // The System Status row opens the scan-all pages again; Back the overview.
  walk.clickSidebarRow(0);
  ASSERT_TRUE(shows("System Status Detail"));
  walk.shot("scanall_05_sidebar_back_to_detail");
  walk.click(bottom->backBtn);
  ASSERT_TRUE(shows("System Status Overview"));
  // Once a scan has finished, the same button reads "Review" and only leads back to the results.
  EXPECT_EQ(overview->scanBtn->text(), "Review");
  walk.shot("scanall_06_overview_review");
  walk.click(overview->scanBtn);
  ASSERT_TRUE(shows("System Status Detail"));
  walk.pump(300ms);
  EXPECT_EQ(SystemStatusService::scanStatus(), -1) << "Review starts no scan";
  EXPECT_EQ(bottom->descptionLabel->text(), "Scan Done");

  // The user's Firefox: Re-Scan only warns.
  overviewtest::addProcess(walk.root(), {.pid = 4242,
                                         .uid = ::geteuid(),
                                         .shortName = "GeckoMain",
                                         .exe = "/usr/lib/firefox-esr/firefox-esr",
                                         .cmdline = std::string("/usr/lib/firefox-esr/firefox-esr\0", 33)});
  // Has to be set up before the click, so that the answer is ready when the alert opens.
  walk.answerNextAlert(0, "scanall_07_rescan_warning");
  walk.click(bottom->scanBtn);
  walk.pump();
  // The picture is taken as the alert is answered, so the file shows that the warning appeared.
  EXPECT_TRUE(fs::exists(fs::path(SWEEPORA_WALK_ARTIFACT_DIR) / "scanall_07_rescan_warning.png"));
  EXPECT_EQ(SystemStatusService::scanStatus(), -1);
  EXPECT_TRUE(bottom->scanBtn->isEnabled());

  // Firefox ends: a second run goes through.
  overviewtest::removeProcess(walk.root(), 4242);
  bool restarted = false;
  // The bar stands at its maximum from the first run, so going back to 0 is a change and emits the
  // signal. The flag stays true while later values climb.
  QObject::connect(bottom->progressView, &QProgressBar::valueChanged, [&](int value) { restarted |= value == 0; });
  // Pressed without running the event loop, so the picture shows the rows
  // scanning before the (small) scans end.
  bottom->scanBtn->click();
  // click() runs the connected slots before it returns, so the reset has already been seen here.
  EXPECT_TRUE(restarted);
  EXPECT_FALSE(bottom->scanBtn->isEnabled());
  // Without the event loop the pending layout has to be applied by hand, or the picture would show
  // the old arrangement.
  top->layout()->activate();
  // isVisibleTo asks about the button within its cell, whatever the state of the widgets above.
  for (int row = 0; row < 8; ++row) EXPECT_FALSE(cell(row)->categoryReviewBtn->isVisibleTo(cell(row))) << row;
  const auto rescanning = fs::path(SWEEPORA_WALK_ARTIFACT_DIR) / "scanall_08_rescanning.png";
  EXPECT_TRUE(walk.window()->grab().save(QString::fromStdString(rescanning.string())));
  // The label cannot tell the two runs apart, since both end with the same text, so the status is
  // awaited first.
  ASSERT_TRUE(walk.waitFor([&] { return SystemStatusService::scanStatus() == -1; }, 120s));
  ASSERT_TRUE(walk.waitFor([&] { return bottom->descptionLabel->text() == "Scan Done"; }));
  walk.pump(200ms);
  walk.shot("scanall_09_second_run_done");

  // The popover's graphs.
  shell::Popover& popover = app.delegate->popover();
  auto* status = dynamic_cast<pages::status::StatusViewController*>(popover.contentViewController());
  ASSERT_NE(status, nullptr);
  popover.showRelativeTo(QRect(600, 0, 24, 24));
  // The reading arrives while the event loop runs. It can exist without a battery having been
  // found, so that is checked separately.
  ASSERT_TRUE(walk.waitFor([&] { return status->batteryView->lastReading().has_value(); }));
  walk.pump(300ms);
  EXPECT_TRUE(status->batteryView->lastReading()->found);
  walk.shot("scanall_10_popover_graphs", &popover);
  popover.performClose(nullptr);

  // Covers both scans, the refused one and every page visit, since the snapshot dates from before
  // the launch.
  EXPECT_EQ(testsupport::fileTreeContents(walk.home()), homeBefore);
}

}  // namespace
