// The page framework end to end, on a real X server: the real window with a
// Junk File Detail pair made of the framework's parts, the real Junk File
// scan and in-process clean on a fixture home. Junk File -> Detail -> check
// "User Cache" -> uncheck one file -> sort Size/Descending -> hover a row ->
// Clean -> confirm -> clean-done -> Back, with a screenshot of each step in
// tests/artifacts/pages.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "junk_detail_pages.h"
#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/framework/category_cell_view.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/page_factory.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ConfirmingDialogs : public pages::Dialogs {
 public:
  int runModal(QWidget*, const pages::DialogText& text) override {
    shown.push_back(text.title.toStdString());
    return 0;
  }
  void chooseFolder(QWidget*, const QString&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
  std::vector<std::string> shown;
};

class NoReveal : public pages::Workspace {
 public:
  bool revealFile(const std::string& path) override {
    revealed.push_back(path);
    return true;
  }
  std::vector<std::string> revealed;
};

class LinkSink : public QObject {
  Q_OBJECT

 public:
  LinkSink() { QDesktopServices::setUrlHandler("https", this, "open"); }
  ~LinkSink() override { QDesktopServices::unsetUrlHandler("https"); }
 public slots:
  void open(const QUrl&) {}
};

void write(const fs::path& path, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << std::string(size, 'x');
}

TEST(PagesEndToEnd, ScanCheckSortCleanAndBack) {
  ASSERT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb") << "runs under Xvfb, see pages.EndToEndUnderXvfb";
  testsupport::TempDir world;
  const fs::path home = world.path() / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const fs::path folder = world.path() / name;
    fs::create_directories(folder);
    ::setenv(name, folder.c_str(), 1);
  }
  fs::create_directories(world.path() / "root");
  platform::setSystemRootForTesting((world.path() / "root").string());
  platform::setHomeDirectoryForTesting(fs::canonical(home).string());
  const fs::path cache = fs::canonical(home) / ".cache";
  write(cache / "big.dat", 40'000);
  write(cache / "keep.bin", 2'000);
  write(cache / "small.log", 500);
  for (const char* f : {"one", "two", "three"}) write(cache / "thumbs" / f, 3'000);

  int argc = 1;
  char name[] = "Sweepora";
  char* argv[] = {name, nullptr};
  QApplication qtApp(argc, argv);
  LinkSink links;
  ConfirmingDialogs dialogs;
  NoReveal workspace;
  pages::Dialogs::setCurrentForTesting(&dialogs);
  pages::Workspace::setCurrentForTesting(&workspace);
  const int64_t detailIndex = *model::PageTable::childIndex("Junk File Detail");
  shell::setPageMakersForTesting(
      {{detailIndex,
        {[]() -> shell::ViewController* { return new pageswalk::JunkDetailTopPage(); },
         []() -> shell::ViewController* { return new pageswalk::JunkDetailBottomPage(); }}}});

  auto app = shell::launchApplication(shell::makeTrayStatusItem(), {.crashReporting = false});
  QMainWindow* window = app->windowController->mainWindow();
  window->resize(1100, 720);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* root = qobject_cast<shell::RootViewController*>(window->centralWidget());
  auto* sidebar = qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
  auto* split = qobject_cast<shell::RightSplitController*>(root->childViewController(1));
  ASSERT_TRUE(sidebar && split);

  const fs::path artifacts = fs::path(SWEEPORA_ARTIFACT_DIR) / "pages";
  fs::create_directories(artifacts);
  int step = 0;
  auto settle = [&] {
    for (shell::TabSwitchController* half : {static_cast<shell::TabSwitchController*>(split->rightTopController()),
                                             static_cast<shell::TabSwitchController*>(split->rightBottomController())})
      EXPECT_TRUE(QTest::qWaitFor([&] { return !half->isAnimating(); }));
    QTest::qWait(50);
  };
  auto shot = [&](const char* what) {
    settle();
    const QString file = QString::fromStdString((artifacts / (std::to_string(++step) + "_" + what + ".png")).string());
    ASSERT_TRUE(window->grab().toImage().save(file));
  };
  auto shown = [&](int half) {
    return qobject_cast<shell::TabSwitchController*>(split->childViewController(half))->shownPage();
  };

  // Junk File, then its scan (the overview page is still a stand-in).
  sidebar->convertToNewView(2, 0);
  shot("junk_overview");
  bool scanned = false;
  platform::dispatch::globalQueue()->async([&] {
    metrics::SystemStatusService::scanModule(2, [](const std::string&, int64_t) {}, [](float) {}, [&] { scanned = true; });
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return scanned; }, 20000));

  sidebar->convertToNewView(2, 1);
  auto* top = qobject_cast<pageswalk::JunkDetailTopPage*>(shown(0));
  auto* bottom = qobject_cast<pageswalk::JunkDetailBottomPage*>(shown(1));
  ASSERT_TRUE(top && bottom);
  shot("junk_detail");

  // Check "User Cache".
  int userCacheRow = -1;
  for (int row = 0; row < top->categoryDD.rowCount(); ++row)
    if (top->categoryDD.rowAt(row)->title == "User Cache") userCacheRow = row;
  ASSERT_GE(userCacheRow, 0);
  const QRect cacheRect = top->categoryTable->visualRect(top->categoryDD.index(userCacheRow));
  QTest::mouseClick(top->categoryTable->viewport(), Qt::LeftButton, {},
                    pages::CategoryCellView::layoutOf(cacheRect).check.center());
  const int64_t cacheIndex = top->categoryDD.rowAt(userCacheRow)->catalogueIndex;
  const auto& junk = *model::AppModuleService::appModules()[2].categories;
  EXPECT_EQ(junk[static_cast<size_t>(cacheIndex)].state, 1);
  ASSERT_EQ(top->categoryRow, cacheIndex);
  ASSERT_EQ(top->detailDD.rowCount(), 4);
  shot("user_cache_checked");

  // Uncheck keep.bin.
  auto rowNamed = [&](const std::string& n) {
    for (int row = 0; row < top->detailDD.rowCount(); ++row)
      if (top->detailDD.nodeAt(top->detailDD.index(row, 0))->name == n) return row;
    return -1;
  };
  auto checkOf = [&](int row) {
    return pages::DetailCellView::layoutOf(top->outline->visualRect(top->detailDD.index(row, 0))).check.center();
  };
  QTest::mouseClick(top->outline->viewport(), Qt::LeftButton, {}, checkOf(rowNamed("keep.bin")));
  EXPECT_EQ(top->detailDD.nodeAt(top->detailDD.index(rowNamed("keep.bin"), 0))->checked, 0);
  EXPECT_EQ(junk[static_cast<size_t>(cacheIndex)].state, -1);
  EXPECT_TRUE(bottom->selected->text().endsWith("/3 Item Selected")) << bottom->selected->text().toStdString();
  shot("one_file_unchecked");

  // Sort by Size, Descending.
  top->sortPopup->actionWithTag(1)->trigger();
  top->sortPopup->actionWithTag(6)->trigger();
  std::vector<std::string> order;
  for (int row = 0; row < top->detailDD.rowCount(); ++row) order.push_back(top->detailDD.nodeAt(top->detailDD.index(row, 0))->name);
  EXPECT_EQ(order, (std::vector<std::string>{"big.dat", "thumbs", "keep.bin", "small.log"}));
  shot("sorted_size_descending");

  // Hover a row: its reveal button shows.
  const QRect second = top->outline->visualRect(top->detailDD.index(1, 0));
  QTest::mouseMove(top->outline->viewport(), second.center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return top->outline->cellView()->hoveredRow() == top->detailDD.index(1, 0); }));
  EXPECT_EQ(top->outline->cellView()->hoveredRow(), top->detailDD.index(1, 0));
  shot("row_hovered");

  // Clean, confirmed by the scripted dialog.
  QTest::mouseClick(bottom->cleanBtn, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<pages::RightTopCleanDoneViewController*>(shown(0)) != nullptr; }, 20000));
  EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Confirmation"}));
  auto* done = qobject_cast<pages::RightTopCleanDoneViewController*>(shown(0));
  EXPECT_EQ(pages::CleanDoneHandOver::cleanSize, 40'000 + 500 + 3 * 3'000);
  EXPECT_EQ(done->cleanSizeTextField()->text(), "50 KB");
  EXPECT_FALSE(fs::exists(cache / "big.dat"));
  EXPECT_FALSE(fs::exists(cache / "small.log"));
  EXPECT_FALSE(fs::exists(cache / "thumbs"));
  EXPECT_TRUE(fs::exists(cache / "keep.bin"));
  shot("clean_done");

  auto* back = qobject_cast<pages::RightBottomCleanDoneViewController*>(shown(1));
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(back->backBtn(), Qt::LeftButton);
  settle();
  EXPECT_EQ(shown(0), top);
  EXPECT_EQ(split->currentRightTopController(), "Junk File Detail");
  EXPECT_EQ(top->detailDD.rowCount(), 1) << "only the unchecked file is left";
  shot("back_to_detail");

  app.reset();
  shell::setPageMakersForTesting({});
  pages::Dialogs::setCurrentForTesting(nullptr);
  pages::Workspace::setCurrentForTesting(nullptr);
}

}  // namespace

#include "pages_walk_test.moc"
