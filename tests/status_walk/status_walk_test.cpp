// The System Status pages end to end on an X server of their own: the real
// window and bundle, a temporary home, the recorded laptop as the host. The
// overview shows its charts, legends and battery box; the battery's state
// changes on disk and the box follows at its next refresh; a trip to Junk
// File and back leaves one set of refresh timers; the popover shows the
// memory graph and the running gauge, brings the main window back and stops
// its timers when it closes. Screenshots of the window and the popover.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "fixtures/host/host_fixtures.h"
#include "pages/status/memory_view.h"
#include "pages/status/status_detail_memory_view.h"
#include "pages/status/status_top_overview_contoller.h"
#include "pages/status/status_view_controller.h"
#include "pages_support/xvfb_walk.h"
#include "platform/fs/system_path.h"
#include "shell/right_split_controller.h"
#include "shell/tab_switch_controller.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pages::status::StatusTopOverviewContoller;
using pages::status::StatusViewController;

std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[fs::relative(entry.path(), root).string()] = text.str();
  }
  return files;
}

TEST(StatusWalk, OverviewBatteryNavigationAndPopover) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  const fs::path host = walk.root().parent_path() / "laptop";
  fs::copy(hostfixtures::tree("laptop"), host, fs::copy_options::recursive);
  platform::setSystemRootForTesting(host.string());
  const auto before = contents(host);

  shell::Application& app = walk.launch();
  auto* overview = dynamic_cast<StatusTopOverviewContoller*>(walk.split()->rightTopController()->shownPage());
  ASSERT_NE(overview, nullptr);
  ASSERT_TRUE(walk.waitFor([&] { return overview->lastBattery().has_value(); }));
  EXPECT_EQ(overview->cpuTableView->model()->rowCount(), 4);
  EXPECT_EQ(overview->memoryTableView->model()->rowCount(), 5);
  EXPECT_GE(overview->diskTableView->model()->rowCount(), 1);
  EXPECT_EQ(overview->CPUView->slices().size(), 4u);
  EXPECT_EQ(overview->batteryInfo->text(), "1:12 left (1450/5000)");
  EXPECT_TRUE(overview->chargDesc->isVisible());
  EXPECT_EQ(overview->liveTimerCount(), 4u);
  walk.pump(2500ms);  // the charts' build-up
  walk.shot("status_overview");

  // The battery starts charging: the box shows it at its next refresh.
  std::ofstream(host / "sys/class/power_supply/BAT0/status", std::ios::trunc) << "Charging\n";
  ASSERT_TRUE(walk.waitFor([&] { return overview->chargImage->isVisible(); }, 8s));
  EXPECT_FALSE(overview->chargDesc->isVisible());
  walk.shot("status_overview_charging");

  // Junk File and back: the page's timers stop while it is away, and one
  // set runs again once it is back.
  walk.clickSidebarRow(2);
  ASSERT_EQ(walk.shownPages().front(), "Junk File Overview");
  EXPECT_EQ(overview->liveTimerCount(), 0u);
  walk.clickSidebarRow(0);
  ASSERT_EQ(walk.shownPages().front(), "System Status Overview");
  EXPECT_EQ(overview->liveTimerCount(), 4u);

  // The popover. The walk's X server has no tray, so it opens where the
  // tray icon would open it.
  shell::Popover& popover = app.delegate->popover();
  auto* status = dynamic_cast<StatusViewController*>(popover.contentViewController());
  ASSERT_NE(status, nullptr);
  popover.showRelativeTo(QRect(600, 0, 24, 24));
  ASSERT_TRUE(walk.waitFor([&] { return status->liveTimerCount() == 4; }));
  EXPECT_TRUE(status->rippleView->hasTimer());
  ASSERT_TRUE(walk.waitFor([&] { return status->rippleView->pathCount() == 2; }));
  walk.pump(300ms);
  walk.shot("status_popover", &popover);

  app.windowController->mainWindow()->hide();
  walk.click(status->openButton);
  EXPECT_TRUE(walk.waitFor([&] { return app.windowController->mainWindow()->isVisible(); }));
  popover.performClose(nullptr);
  EXPECT_EQ(status->liveTimerCount(), 0u);
  EXPECT_FALSE(status->rippleView->hasTimer());  // the gauge stops with it

  auto expected = before;
  expected["sys/class/power_supply/BAT0/status"] = "Charging\n";
  EXPECT_EQ(contents(host), expected);

  // A desktop: no battery and a firmware that names no model. The battery
  // row goes at the next refresh, the model lines when the page comes back.
  fs::remove_all(host / "sys/class/power_supply/BAT0");
  fs::remove(host / "sys/class/dmi/id/product_name");
  ASSERT_TRUE(walk.waitFor([&] { return !overview->batteryBox->isVisible(); }, 8s));
  walk.clickSidebarRow(2);
  walk.clickSidebarRow(0);
  ASSERT_EQ(walk.shownPages().front(), "System Status Overview");
  auto* bottom = walk.split()->rightBottomController()->shownPage();
  ASSERT_NE(bottom, nullptr);
  for (const char* line : {"macInfo", "macDesc"}) {
    auto* label = bottom->findChild<QLabel*>(line);
    ASSERT_NE(label, nullptr) << line;
    EXPECT_FALSE(label->isVisible()) << line;
  }
  walk.pump(500ms);
  walk.shot("status_overview_desktop");
}

}  // namespace
