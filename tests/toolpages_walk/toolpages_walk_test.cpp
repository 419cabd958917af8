// The Shredder and Extensions pages end to end on a real X server: files and
// a folder picked in the real open panel, shredded by the helper's own code
// (run in process behind a scripted relay), the clean-done pages; then an
// Extensions scan and a startup item moved aside and back. A screenshot per
// step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>

#include "cleaning/shred_service.h"
#include "cleaning/xpc_util.h"
#include "model/page_table.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_dd.h"
#include "pages/modules/extensions/extension_cells.h"
#include "pages/modules/extensions/extensions_top_detail_controller.h"
#include "pages/modules/shredder/shred_table_view.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "pages/modules/shredder/shredder_top_detail_controller.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/shredder_overview_pages.h"
#include "pages_support/xvfb_walk.h"
#include "shell/right_split_controller.h"
#include "toolpages/in_process_helper.h"

namespace {

namespace fs = std::filesystem;

shell::ViewController* page(pagetest::XvfbWalk& walk, int half, const std::string& name) {
  return walk.split()->childViewController(half)->childViewController(*model::PageTable::childIndex(name));
}

bool shows(pagetest::XvfbWalk& walk, const std::string& name) {
  return walk.waitFor(
      [&] {
        return walk.shownPages() == std::vector<std::string>{name, name};
      },
      std::chrono::seconds(30));
}

QDialog* openPanel() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "filesAndFoldersPanel" && widget->isVisible()) return qobject_cast<QDialog*>(widget);
  return nullptr;
}

TEST(ToolPagesWalk, ShredsPickedFilesAndMovesAStartupItem) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  const fs::path folder = walk.makeDir("Shred me");
  walk.writeFile("Shred me/inside/a.txt", std::string(4096, 'a'));
  walk.writeFile("Shred me/b.bin", std::string(1000, 'b'));
  const fs::path notes = walk.writeFile("notes.txt", std::string(500, 'n'));
  const fs::path keep = walk.writeFile("keep.txt", "stays");
  walk.writeFile(".config/autostart/sync.desktop", "[Desktop Entry]\nName=Sync\n");
  walk.launch();
  testsupport::ScriptedRelay relay(toolpagestest::helperInProcess());
  cleaning::XPCUtil::main().setConnectorForTesting(relay.connector());

  // Shredder -> Select Files.
  walk.clickSidebarRow(9);
  auto* overview = dynamic_cast<pages::ShredderBottomOverViewController*>(page(walk, 1, "Shredder Overview"));
  ASSERT_NE(overview, nullptr);
  walk.click(overview->scanBtn());
  ASSERT_TRUE(shows(walk, "Shredder Detail"));
  auto* top = dynamic_cast<pages::ShredderTopDetailController*>(page(walk, 0, "Shredder Detail"));
  auto* bar = dynamic_cast<pages::ShredderBottomDetailController*>(page(walk, 1, "Shredder Detail"));
  ASSERT_TRUE(top && bar);
  walk.shot("toolpages_01_shredder_empty");
  EXPECT_FALSE(bar->shredBtn()->isEnabled());

  // Add Files: the real panel; a folder and a file picked in it.
  walk.click(top->addFileBtn());
  ASSERT_TRUE(walk.waitFor([] { return openPanel() != nullptr; }));
  QDialog* panel = openPanel();
  auto* tree = panel->findChild<QTreeView*>();
  auto* files = panel->findChild<QFileSystemModel*>();
  ASSERT_TRUE(tree && files);
  ASSERT_TRUE(walk.waitFor([&] {
    return files->index(QString::fromStdString(notes.string())).isValid() &&
           files->index(QString::fromStdString(folder.string())).isValid();
  }));
  walk.pump(std::chrono::milliseconds(200));
  for (const fs::path& picked : {folder, notes})
    tree->selectionModel()->select(files->index(QString::fromStdString(picked.string())),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  walk.shot("toolpages_02_open_panel", panel);
  walk.click(panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open));
  ASSERT_TRUE(walk.waitFor([&] { return top->shredTableView()->model()->rowCount() == 2; }));
  walk.pump(std::chrono::milliseconds(100));
  EXPECT_EQ(bar->selectItemNumberAndSizeLabel()->text(), "1 File , 1 Folder Selected");
  walk.hoverItem(top->shredTableView(), top->shredTableView()->model()->index(1, 0));
  walk.shot("toolpages_03_shredder_rows");

  // Shred -> Confirm -> the clean-done pages with the size shredded.
  walk.answerNextAlert(0, "toolpages_04_confirm");
  walk.click(bar->shredBtn());
  ASSERT_TRUE(shows(walk, "cleanDoneView"));
  walk.shot("toolpages_05_clean_done");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(notes));
  EXPECT_TRUE(fs::exists(keep));
  EXPECT_TRUE(cleaning::ShredService::shredFile().empty());
  EXPECT_TRUE(cleaning::ShredService::shredDict().empty());
  auto* done = dynamic_cast<pages::RightBottomCleanDoneViewController*>(page(walk, 1, "cleanDoneView"));
  ASSERT_NE(done, nullptr);
  walk.click(done->backBtn());
  ASSERT_TRUE(walk.waitFor([&] { return walk.shownPages().front() != "cleanDoneView"; }));
  walk.shot("toolpages_06_shredder_after_back");

  // Extensions -> Scan -> Startup Items -> move aside -> back.
  walk.clickSidebarRow(10);
  auto* extensionsOverview = dynamic_cast<pages::BottomOverviewPage*>(page(walk, 1, "Extensions Overview"));
  ASSERT_NE(extensionsOverview, nullptr);
  walk.click(extensionsOverview->scanBtn());
  ASSERT_TRUE(shows(walk, "Extensions Detail"));
  auto* extensions = dynamic_cast<pages::ExtensionsTopDetailController*>(page(walk, 0, "Extensions Detail"));
  ASSERT_NE(extensions, nullptr);
  auto* categories = extensions->categoryTableView();
  walk.clickItem(categories, categories->model()->index(4, 0));
  auto* outline = extensions->detailOutlineView();
  ASSERT_TRUE(walk.waitFor([&] { return outline->model()->rowCount() == 1; }));
  const QModelIndex item = outline->model()->index(0, 0);
  auto itemPath = [&] { return extensions->detailDD()->nodeAt(item)->url.path(); };
  EXPECT_EQ(pages::ExtensionDetailCellView::moveImageOf(itemPath()), std::string("ExtensionSelect"));
  walk.hoverItem(outline, item);
  walk.shot("toolpages_07_extensions_startup");

  const fs::path aside = walk.home() / ".config/autostart Display/sync.desktop";
  walk.click(outline->viewport(), pages::ExtensionDetailCellView::moveRect(outline->visualRect(item)).center());
  ASSERT_TRUE(walk.waitFor([&] { return itemPath() == aside.string(); }));
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_EQ(pages::ExtensionDetailCellView::moveImageOf(itemPath()), std::string("ExtensionUnSelect"));
  walk.hoverItem(outline, item);
  walk.shot("toolpages_08_extensions_moved_aside");

  walk.click(outline->viewport(), pages::ExtensionDetailCellView::moveRect(outline->visualRect(item)).center());
  ASSERT_TRUE(walk.waitFor([&] { return itemPath() == (walk.home() / ".config/autostart/sync.desktop").string(); }));
  EXPECT_TRUE(fs::exists(walk.home() / ".config/autostart/sync.desktop"));
  walk.shot("toolpages_09_extensions_moved_back");
  cleaning::XPCUtil::main().setConnectorForTesting({});
}

}  // namespace
