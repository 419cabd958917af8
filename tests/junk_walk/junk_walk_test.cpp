// The Junk File result pages end to end, on a real X server: the real window,
// scan and in-process clean on a fixture system root and home. System Logs
// lists only the rotated and archived logs (no live log, login record or
// active journal), Trash lists the trashed items (not its own folders), the
// confirmation is a warning, and Clean removes what was checked, a trashed
// item with its description. A screenshot of each step lands in
// tests/artifacts/detail/junk.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/module_index.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/detail/detail_pages.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages_support/xvfb_walk.h"
#include "shell/right_split_controller.h"
#include "shell/tab_switch_controller.h"

namespace {

namespace fs = std::filesystem;
namespace mi = model::module_index;
using Strings = std::vector<std::string>;

void writeFile(const fs::path& path, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << std::string(size, 'x');
}

TEST(JunkEndToEnd, OnlyWhatMayGoIsListedAndOnlyWhatWasCheckedGoes) {
  // Beside the other detail walk's screenshots, in a folder of its own.
  pagetest::XvfbWalk walk(fs::path(SWEEPORA_WALK_ARTIFACT_DIR) / "junk");
  const fs::path log = walk.root() / "var/log";
  const fs::path journal = log / "journal/5f0c2b1e";
  const Strings live = {"syslog", "auth.log", "dpkg.log", "wtmp", "btmp", "lastlog", "faillog"};
  for (const auto& name : live) writeFile(log / name, 4'000);
  for (const char* old : {"syslog.1", "syslog.2.gz", "wtmp.1", "dpkg.log.1"}) writeFile(log / old, 9'000);
  writeFile(journal / "system.journal", 8'000);
  writeFile(journal / "system@0001-0002.journal", 16'000);
  const fs::path trash = walk.home() / ".local/share/Trash";
  writeFile(trash / "files/report.pdf", 30'000);
  writeFile(trash / "files/photos/beach.jpg", 40'000);
  writeFile(trash / "info/report.pdf.trashinfo", 80);
  writeFile(trash / "info/photos.trashinfo", 80);

  walk.launch();
  walk.window()->resize(1100, 720);
  walk.pump();
    auto shown = [&](int half) { return walk.shownPage(half); };

  walk.clickSidebarRow(static_cast<int>(mi::kJunkFile));
  EXPECT_EQ(walk.shownPages(), (Strings{"Junk File Overview", "Junk File Overview"}));
  walk.shot("1_overview");
  auto* overview = dynamic_cast<pages::BottomOverviewPage*>(shown(1));
  ASSERT_NE(overview, nullptr);
  walk.click(overview->scanBtn());
  ASSERT_TRUE(
      walk.waitFor([&] { return walk.shownPages().front() == "Junk File Detail"; }, std::chrono::seconds(30)));
  auto* top = dynamic_cast<pages::JunkFileTopDetailController*>(shown(0));
  auto* bottom = dynamic_cast<pages::JunkFileBottomDetailController*>(shown(1));
  ASSERT_TRUE(top && bottom);
  walk.pump();

  pages::CategoryDD* categories = top->categoryDD();
  auto showCategory = [&](const std::string& title) {
    for (int row = 0; row < categories->rowCount(); ++row)
      if (categories->rowAt(row)->title == title) {
        walk.clickItem(top->categoryTableView(), categories->index(row));
        return true;
      }
    return false;
  };
  auto listed = [&] {
    Strings names;
    pages::DetailDD* files = top->detailDD();
    for (int row = 0; row < files->rowCount(); ++row) names.push_back(files->nodeAt(files->index(row, 0))->name);
    std::sort(names.begin(), names.end());
    return names;
  };
  auto check = [&](const std::string& name) {
    pages::DetailDD* files = top->detailDD();
    for (int row = 0; row < files->rowCount(); ++row)
      if (files->nodeAt(files->index(row, 0))->name == name) {
        const QRect rect = top->detailOutlineView()->visualRect(files->index(row, 0));
        walk.click(top->detailOutlineView()->viewport(), pages::DetailCellView::layoutOf(rect).check.center());
        return files->nodeAt(files->index(row, 0))->checked == 1;
      }
    return false;
  };

  ASSERT_TRUE(showCategory("System Logs"));
  EXPECT_EQ(listed(), (Strings{"dpkg.log.1", "syslog.1", "syslog.2.gz", "system@0001-0002.journal"}));
  walk.shot("2_system_logs");
  EXPECT_TRUE(check("syslog.1"));

  ASSERT_TRUE(showCategory("Trash"));
  EXPECT_EQ(listed(), (Strings{"photos", "report.pdf"}));
  EXPECT_TRUE(check("report.pdf"));
  walk.shot("3_trash_item_checked");

  // The confirmation: a warning alert, confirmed.
  std::optional<QMessageBox::Icon> icon;
  auto* poll = new QTimer(walk.window());
  QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll->stop();
    icon = box->icon();
    walk.shot("4_confirmation", box);
    box->buttons().at(0)->click();
  });
  poll->start(20);
  walk.click(bottom->cleanBtn());
  ASSERT_TRUE(walk.waitFor([&] { return walk.shownPages().front() == "cleanDoneView"; }, std::chrono::seconds(20)));
  EXPECT_EQ(icon, QMessageBox::Warning);
  walk.shot("5_clean_done");

  EXPECT_FALSE(fs::exists(log / "syslog.1"));
  EXPECT_FALSE(fs::exists(trash / "files/report.pdf"));
  EXPECT_FALSE(fs::exists(trash / "info/report.pdf.trashinfo"));
  for (const auto& name : live) EXPECT_TRUE(fs::exists(log / name)) << name;
  for (const fs::path& kept : {log / "syslog.2.gz", log / "wtmp.1", log / "dpkg.log.1", journal / "system.journal",
                               journal / "system@0001-0002.journal", trash / "files/photos/beach.jpg",
                               trash / "info/photos.trashinfo"})
    EXPECT_TRUE(fs::exists(kept)) << kept;

  auto* back = qobject_cast<pages::RightBottomCleanDoneViewController*>(shown(1));
  ASSERT_NE(back, nullptr);
  walk.click(back->backBtn());
  ASSERT_TRUE(walk.waitFor(
      [&] { return walk.shownPages() == Strings{"Junk File Detail", "Junk File Detail"}; }));
  ASSERT_TRUE(showCategory("Trash"));
  EXPECT_EQ(listed(), Strings{"photos"});
  walk.shot("6_back_trash_left");
}

}  // namespace
