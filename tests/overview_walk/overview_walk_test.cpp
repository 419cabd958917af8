// The overview pages end to end on a real X server with the real engines:
// Junk File scanned and opened, Duplicate on a chosen folder, Junk File
// reopened on its results, Privacy held back by a running Firefox until it
// ends, and the Shredder's "Select Files". Nothing in the home folder
// changes. A screenshot per step.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/page_table.h"
#include "overview/fake_proc.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/scan_animation_view.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/shredder_overview_pages.h"
#include "pages/overview/top_overview_page.h"
#include "pages_support/xvfb_walk.h"
#include "shell/right_split_controller.h"
#include "support/file_tree.h"

namespace {

namespace fs = std::filesystem;

class Walk {
 public:
  explicit Walk(pagetest::XvfbWalk& walk) : walk_(walk) {}
  shell::ViewController* page(int half, const std::string& name) const {
    return walk_.split()->childViewController(half)->childViewController(*model::PageTable::childIndex(name));
  }
  pages::BottomOverviewPage* bottom(const std::string& key) const {
    return dynamic_cast<pages::BottomOverviewPage*>(page(1, key + " Overview"));
  }
  pages::TopOverviewPage* top(const std::string& key) const {
    return dynamic_cast<pages::TopOverviewPage*>(page(0, key + " Overview"));
  }
  bool shows(const std::string& name) {
    return walk_.waitFor([&] { return walk_.shownPages() == std::vector<std::string>{name, name}; },
                         std::chrono::seconds(60));
  }

 private:
  pagetest::XvfbWalk& walk_;
};

int64_t state(const std::string& key) { return metrics::SystemStatusService::scanDict()[key]; }

TEST(OverviewWalk, ScansOpensChoosesAndWarns) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  Walk w(walk);
  walk.writeFile(".cache/app/blob.bin", std::string(4096, 'j'));
  walk.writeFile(".cache/other/data.tmp", std::string(1000, 'k'));
  walk.writeFile("dups/a.txt", "the same words");
  walk.writeFile("dups/b.txt", "the same words");
  walk.writeFile("dups/c.txt", "other words");
  fs::copy(fs::path(SWEEPORA_SOURCE_DIR) / "tests/fixtures/host/laptop", walk.root(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);
  overviewtest::addProcess(walk.root(), {.pid = 4242,
                                         .uid = ::geteuid(),
                                         .shortName = "GeckoMain",
                                         .exe = "/usr/lib/firefox-esr/firefox-esr",
                                         .cmdline = std::string("/usr/lib/firefox-esr/firefox-esr\0", 33)});
  const auto homeBefore = testsupport::fileTreeContents(walk.home());

  walk.launch();
  // Junk File: Scan, the ring at once, then the results.
  walk.clickSidebarRow(2);
  ASSERT_TRUE(w.shows("Junk File Overview"));
  walk.shot("overview_01_junk_file");
  // Pressed without running the event loop, so the picture is taken before
  // the (small) scan's end comes through the main queue.
  // A still, full ring: the moving one starts as a dot.
  w.top("Junk File")->animationView()->setDurations(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  w.bottom("Junk File")->scanBtn()->click();
  EXPECT_EQ(w.bottom("Junk File")->scanBtn()->text(), "Scanning");
  EXPECT_TRUE(w.top("Junk File")->animationView()->isVisible());
  w.top("Junk File")->layout()->activate();
  w.bottom("Junk File")->layout()->activate();
  const auto scanning = fs::path(SWEEPORA_WALK_ARTIFACT_DIR) / "overview_02_junk_file_scanning.png";
  EXPECT_TRUE(walk.window()->grab().save(QString::fromStdString(scanning.string())));
  ASSERT_TRUE(w.shows("Junk File Detail"));
  EXPECT_EQ(state("Junk File"), -1);
  walk.shot("overview_03_junk_file_detail");

  // Duplicate: the folder button, the chooser answering ~/dups, Scan.
  walk.clickSidebarRow(6);
  ASSERT_TRUE(w.shows("Duplicate Overview"));
  auto& dialogs = walk.useFakeDialogs();
  dialogs.folders = {QString::fromStdString((walk.home() / "dups").string())};
  walk.click(w.top("Duplicate")->selectPathBtn());
  ASSERT_TRUE(walk.waitFor([&] { return w.bottom("Duplicate")->scanBtn()->text() == "Scan"; }));
  pages::Dialogs::setCurrentForTesting(nullptr);  // the real alerts again
  walk.shot("overview_04_duplicate");
  walk.click(w.bottom("Duplicate")->scanBtn());
  ASSERT_TRUE(w.shows("Duplicate Detail"));
  const auto& groups = model::AppModuleService::appModules()[6].categories;
  ASSERT_TRUE(groups.has_value());
  ASSERT_EQ(groups->size(), 1u);
  std::set<std::string> copies;
  for (const auto& file : (*groups)[0].files) copies.insert(file->name);
  EXPECT_EQ(copies, (std::set<std::string>{"a.txt", "b.txt"}));
  walk.shot("overview_05_duplicate_detail");

  // Junk File reopens on its results.
  walk.clickSidebarRow(2);
  ASSERT_TRUE(w.shows("Junk File Detail"));
  walk.shot("overview_06_junk_file_again");

  // Privacy: Firefox runs, so the press only warns.
  walk.clickSidebarRow(11);
  ASSERT_TRUE(w.shows("Privacy Overview"));
  walk.answerNextAlert(0, "overview_07_privacy_warning");
  walk.click(w.bottom("Privacy")->scanBtn());
  walk.pump();
  EXPECT_TRUE(fs::exists(fs::path(SWEEPORA_WALK_ARTIFACT_DIR) / "overview_07_privacy_warning.png"));
  EXPECT_EQ(state("Privacy"), 0);
  EXPECT_EQ(w.bottom("Privacy")->scanBtn()->text(), "Scan");
  walk.shot("overview_08_privacy_after_warning");
  // Firefox ends: the scan runs and opens the results.
  overviewtest::removeProcess(walk.root(), 4242);
  walk.click(w.bottom("Privacy")->scanBtn());
  ASSERT_TRUE(w.shows("Privacy Detail"));
  walk.shot("overview_09_privacy_detail");

  // Shredder: "Select Files" opens its Detail.
  walk.clickSidebarRow(9);
  ASSERT_TRUE(w.shows("Shredder Overview"));
  auto* shredder = dynamic_cast<pages::ShredderBottomOverViewController*>(w.page(1, "Shredder Overview"));
  ASSERT_NE(shredder, nullptr);
  EXPECT_EQ(shredder->scanBtn()->text(), "Select Files");
  walk.shot("overview_10_shredder");
  walk.click(shredder->scanBtn());
  ASSERT_TRUE(w.shows("Shredder Detail"));
  walk.shot("overview_11_shredder_detail");

  EXPECT_EQ(testsupport::fileTreeContents(walk.home()), homeBefore);
}

}  // namespace
