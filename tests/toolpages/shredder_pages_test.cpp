// The Shredder's result pair in the real window, offscreen: the panel run,
// the selection lines, Deselect, and shred runs through a scripted relay.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <mutex>

#include "cleaning/shred_service.h"
#include "in_process_helper.h"
#include "pages/framework/clean_end.h"
#include "pages/modules/shredder/shred_list_model.h"
#include "pages/modules/shredder/shred_table_view.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "pages/modules/shredder/shredder_top_detail_controller.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "shell/clean_done_hand_over.h"
#include "tool_window.h"

namespace {

namespace fs = std::filesystem;
using cleaning::ShredService;
using testsupport::ScriptedRelay;
using Strings = std::vector<std::string>;

constexpr int64_t kShredder = ShredService::moduleIndex;

std::string url(const fs::path& path) { return platform::Url::fileURLWithPath(path.string()).absoluteString(); }

// "Shreds" (removes) what it is sent, except the files whose
// names are in `failing`: those it reports as failed, or, with `silent`,
// leaves out of every report while claiming success.
ScriptedRelay::Script shredsExcept(Strings failing, bool silent = false) {
  return [failing, silent](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    Strings shred, failed;
    for (const auto& u : request.urls) {
      const bool fails =
          std::any_of(failing.begin(), failing.end(), [&](const auto& f) { return u.ends_with("/" + f); });
      (fails ? failed : shred).push_back(u);
    }
    for (const auto& u : shred) {
      std::error_code ignored;
      fs::remove(platform::Url(u).path(), ignored);
      relay.processed(request.id, u, 1);
    }
    relay.finished(request.id, silent ? true : failed.empty(), silent ? Strings{} : failed);
  };
}

class ShredderPages : public toolpagestest::ToolWindow {
 protected:
  ShredderPages() { openDetail(kShredder); }

  pages::ShredderTopDetailController* top() const { return shredderTop(); }
  pages::ShredderBottomDetailController* bar() const { return shredderBar(); }
  QString line() const { return bar()->selectItemNumberAndSizeLabel()->text(); }
  static Strings rows() {
    Strings out;
    for (int r = 0; r < static_cast<int>(ShredService::shredFile().size() + ShredService::shredDict().size()); ++r)
      out.push_back(pages::ShredListModel::pathAt(r));
    return out;
  }
  int selectedRow() const {
    auto* selection = top()->shredTableView()->selectionModel();
    const auto selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
  }
  // Picks through the panel and waits until the run's steps are done: the
  // page has its answer, the background walk has ended, and the steps it
  // queued on the main queue have run.
  void pick(const std::vector<fs::path>& paths) {
    std::vector<QString> answer;
    for (const auto& p : paths) answer.push_back(QString::fromStdString(p.string()));
    dialogs_.picks.push_back(answer);
    const int answered = dialogs_.pickAnswers;
    top()->addFileBtn()->click();
    ASSERT_TRUE(waitFor([&] { return dialogs_.pickAnswers > answered && platform::dispatch::poolIdle(); }));
    bool stepsRun = false;
    platform::dispatch::mainQueue()->async([&stepsRun] { stepsRun = true; });
    ASSERT_TRUE(waitFor([&] { return stepsRun; }));
  }
  void confirmShred() {
    dialogs_.answers.push_back(0);
    bar()->shredBtn()->click();
  }
};

TEST_F(ShredderPages, PanelRunStopsAtTheFirstPickOutsideHome) {
  const fs::path a = dir().writeFile("home/tester/a.txt", "a");  // the fixture home is dir()/home/tester
  ASSERT_EQ(a.parent_path(), home());
  const fs::path outside = dir().writeFile("elsewhere/b.txt", "b");
  const fs::path c = dir().writeFile("home/tester/c.txt", "c");

  pick({a, outside, c});
  EXPECT_EQ(rows(), Strings{a.string()});
  ASSERT_EQ(dialogs_.titles(), std::vector<QString>{"Error"});
  EXPECT_EQ(dialogs_.shown[0].text.message,
            QString::fromStdString("You can only select files or directories in '" + home().string() + "'"));
  EXPECT_EQ(selectedRow(), -1) << "a refused run does not select row 0";
  EXPECT_TRUE(top()->addFileBtn()->isEnabled());
  EXPECT_TRUE(top()->deselectBtn()->isEnabled());
  EXPECT_FALSE(top()->reloadLogo()->isVisible());
  EXPECT_EQ(line(), "1 File , 0 Folder Selected");
  EXPECT_TRUE(bar()->shredBtn()->isEnabled());

  // Cancel changes nothing.
  dialogs_.picks.push_back(std::nullopt);
  top()->addFileBtn()->click();
  settle();
  EXPECT_EQ(rows(), Strings{a.string()});
  EXPECT_EQ(dialogs_.shown.size(), 1u);
}

TEST_F(ShredderPages, ALinkInsideHomeIsRefusedAsALink) {
  const fs::path target = dir().writeFile("home/tester/target.txt", "t");
  const fs::path link = home() / "link.txt";
  fs::create_symlink(target, link);

  pick({link, target});
  EXPECT_TRUE(rows().empty());
  ASSERT_EQ(dialogs_.titles(), std::vector<QString>{"Error"});
  EXPECT_EQ(dialogs_.shown[0].text.message,
            QString::fromStdString("'" + link.string() + "' is a link; pick the file it points to"));
}

TEST_F(ShredderPages, FilesFirstThenFoldersAndBothLineFormats) {
  const fs::path folder = dir().makeDir("home/tester/Folder");
  dir().writeFile("home/tester/Folder/inner.txt", "12345");
  const fs::path file = dir().writeFile("home/tester/file.txt", "1");
  EXPECT_FALSE(bar()->shredBtn()->isEnabled());

  pick({folder, file});
  EXPECT_EQ(rows(), (Strings{file.string(), folder.string()}));
  EXPECT_EQ(ShredService::shredDict()[0].second, Strings{url(folder / "inner.txt")});
  EXPECT_EQ(line(), "1 File , 1 Folder Selected");
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_TRUE(dialogs_.shown.empty());

  // The same file again: the store's message; the line is written again.
  pick({file});
  ASSERT_EQ(dialogs_.titles(), std::vector<QString>{"Error"});
  EXPECT_EQ(dialogs_.shown[0].text.message, "This item is already in the list.");
  EXPECT_EQ(line(), "1 File , 1 Folder Selected");

  // Deselect removes the highlighted row; row 0 is highlighted after it.
  top()->shredTableView()->selectRowInCode(1);
  top()->deselectBtn()->click();
  EXPECT_EQ(rows(), Strings{file.string()});
  EXPECT_EQ(line(), "1File/0 Folder Selected");
  EXPECT_EQ(selectedRow(), 0);
  top()->deselectBtn()->click();
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(line(), "0File/0 Folder Selected");
  EXPECT_FALSE(bar()->shredBtn()->isEnabled());
  EXPECT_TRUE(fs::exists(folder / "inner.txt")) << "deselecting removes nothing";
}

TEST_F(ShredderPages, RevealButtonOfTheRowUnderThePointer) {
  const fs::path file = dir().writeFile("home/tester/file.txt", "1");
  pick({file});
  auto* view = top()->shredTableView();
  const QRect row = view->visualRect(view->model()->index(0, 0));
  const QPoint reveal = pages::ShredTableView::layoutOf(row).reveal.center();
  QTest::mouseMove(view->viewport(), row.center());
  QTest::mouseMove(view->viewport(), reveal);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, reveal);
  EXPECT_EQ(workspace_.revealed, Strings{file.string()});

  workspace_.result = false;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, reveal);
  ASSERT_EQ(dialogs_.titles(), std::vector<QString>{"ERROR"});
  EXPECT_EQ(dialogs_.shown[0].text.message, "This file can not be opened!");
}

TEST_F(ShredderPages, DeselectWithoutAHighlightedRowIsRefused) {
  top()->deselectBtn()->click();
  const fs::path file = dir().writeFile("home/tester/file.txt", "1");
  pick({file});
  top()->shredTableView()->selectionModel()->clearSelection();
  top()->deselectBtn()->click();
  ASSERT_EQ(dialogs_.titles(), (std::vector<QString>{"Error", "Error"}));
  EXPECT_EQ(dialogs_.shown[0].text.message, "Please choose remove file");
  EXPECT_EQ(dialogs_.shown[1].text.message, "Please choose remove file");
  EXPECT_EQ(rows(), Strings{file.string()});
}

TEST_F(ShredderPages, ShredAsksThenShredsAndShowsTheSizeDone) {
  ScriptedRelay relay(toolpagestest::helperInProcess());
  useRelay(relay);
  const fs::path folder = dir().makeDir("home/tester/Folder");
  dir().writeFile("home/tester/Folder/sub/inner.txt", "12345");
  const fs::path file = dir().writeFile("home/tester/my file.txt", "123");
  pick({folder, file});

  // Cancel: nothing is sent.
  dialogs_.answers.push_back(1);
  bar()->shredBtn()->click();
  settle();
  EXPECT_TRUE(relay.requests().empty());
  EXPECT_EQ(bar()->shredBtn()->text(), "Shred");
  EXPECT_EQ(dialogs_.shown.back().text.title, "Confirmation");
  EXPECT_TRUE(dialogs_.shown.back().text.warning);
  EXPECT_EQ(dialogs_.shown.back().text.message,
            "The selected items will be shredded and cannot be recovered. Do you want to continue?");

  confirmShred();
  EXPECT_EQ(bar()->shredBtn()->text(), "Shredding");
  EXPECT_FALSE(bar()->shredBtn()->isEnabled());
  ASSERT_TRUE(waitFor([&] { return shownPages().first == "cleanDoneView"; }));
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 8);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(bar()->scanning());
  EXPECT_EQ(bar()->totalSize()->text(), "Shred Done");
  EXPECT_EQ(line(), "0 File , 0 Folder Selected");
  ASSERT_EQ(relay.requests().size(), 1u);
  EXPECT_EQ(relay.requests()[0].kind, 2);
  EXPECT_EQ(dialogs_.shown.size(), 2u) << "no alert after a full success";
}

TEST_F(ShredderPages, FailuresStaySelectedAndAreShown) {
  struct Case {
    const char* name;
    bool silent;
  } cases[] = {{"reported failed", false}, {"left out of the reports, success claimed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRelay relay(shredsExcept({"stuck.txt"}, c.silent));
    useRelay(relay);
    openDetail(kShredder);
    const fs::path good = dir().makeDir("home/tester/Good");
    dir().writeFile("home/tester/Good/g.txt", "1234");
    const fs::path bad = dir().makeDir("home/tester/Bad");
    dir().writeFile("home/tester/Bad/stuck.txt", "12");
    dir().writeFile("home/tester/Bad/fine.txt", "1");
    pick({good, bad});
    dialogs_.shown.clear();

    confirmShred();
    ASSERT_TRUE(waitFor([&] { return !bar()->scanning(); }));
    settle();
    EXPECT_FALSE(fs::exists(good));
    EXPECT_TRUE(fs::exists(bad / "stuck.txt"));
    EXPECT_FALSE(fs::exists(bad / "fine.txt"));
    EXPECT_EQ(rows(), Strings{bad.string()});
    EXPECT_EQ(ShredService::shredDict()[0].second, Strings{url(bad / "stuck.txt")}) << "its file list read again";
    // The clean-done pages for what went, then the failure.
    EXPECT_EQ(shownPages().first, "cleanDoneView");
    EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 5);
    ASSERT_EQ(dialogs_.titles(), (std::vector<QString>{"Confirmation", "Error"}));
    EXPECT_EQ(dialogs_.shown[1].text.message,
              QString::fromStdString("Some items could not be shredded.\n" + (bad / "stuck.txt").string()));
    EXPECT_EQ(bar()->totalSize()->text(), "Some items could not be shredded.");
    fs::remove_all(bad);
    ShredService::shredDict().clear();
  }
}

TEST_F(ShredderPages, NothingShreddedShowsTheFailureOnly) {
  ScriptedRelay relay(shredsExcept({"a.txt"}));
  useRelay(relay);
  const fs::path file = dir().writeFile("home/tester/a.txt", "1");
  pick({file});
  dialogs_.shown.clear();
  confirmShred();
  ASSERT_TRUE(waitFor([&] { return !bar()->scanning(); }));
  settle();
  EXPECT_EQ(shownPages().first, "Shredder Detail");
  EXPECT_EQ(rows(), Strings{file.string()});
  EXPECT_EQ(dialogs_.titles(), (std::vector<QString>{"Confirmation", "Error"}));
}

TEST_F(ShredderPages, InstallFailureAndReportsWhileIdle) {
  ScriptedRelay relay([](const ScriptedRelay::Request& request, ScriptedRelay& r) { r.installFail(request.id, "1022"); });
  useRelay(relay);
  const fs::path file = dir().writeFile("home/tester/a.txt", "1");
  pick({file});
  dialogs_.shown.clear();

  // A report with no run going is ignored.
  bar()->helperProcessedBatch({{url(file), 1}});
  EXPECT_FALSE(bar()->totalSize()->isVisible());

  confirmShred();
  ASSERT_TRUE(waitFor([&] { return dialogs_.shown.size() == 2; }));
  EXPECT_EQ(dialogs_.shown[1].text.title, "Error");
  EXPECT_EQ(dialogs_.shown[1].text.message, QString::fromStdString(pages::helperFailureMessage("1022")));
  EXPECT_EQ(bar()->shredBtn()->text(), "Shred");
  EXPECT_TRUE(bar()->shredBtn()->isEnabled());
  EXPECT_EQ(rows(), Strings{file.string()});
  EXPECT_TRUE(fs::exists(file));
}

// A run the test ends by hand.
struct HeldRun {
  std::mutex mutex;
  std::optional<ScriptedRelay::Request> request;
  ScriptedRelay::Script script() {
    return [this](const ScriptedRelay::Request& r, ScriptedRelay&) {
      std::lock_guard lock(mutex);
      request = r;
    };
  }
  bool sent() {
    std::lock_guard lock(mutex);
    return request.has_value();
  }
};

TEST_F(ShredderPages, BackDuringARunAndPicksMadeMeanwhile) {
  HeldRun held;
  ScriptedRelay relay(held.script());
  useRelay(relay);
  const fs::path first = dir().writeFile("home/tester/first.txt", "12");
  pick({first});
  confirmShred();
  ASSERT_TRUE(waitFor([&] { return held.sent(); }));

  // Back: the run goes on; the pair shows again with Shred disabled.
  bar()->backClick();
  settle();
  EXPECT_EQ(shownPages().first, "Shredder Overview");
  openDetail(kShredder);
  EXPECT_EQ(bar()->shredBtn()->text(), "Shred");
  EXPECT_FALSE(bar()->shredBtn()->isEnabled());

  // A file and a folder picked during the run.
  const fs::path late = dir().writeFile("home/tester/late.txt", "1");
  const fs::path lateFolder = dir().makeDir("home/tester/LateFolder");
  dir().writeFile("home/tester/LateFolder/x", "x");
  pick({late, lateFolder});
  EXPECT_EQ(rows(), (Strings{first.string(), late.string(), lateFolder.string()}));

  // The run ends while another module is on screen: no page switch.
  openModule(2);
  fs::remove(first);
  relay.processed(held.request->id, url(first), 2);
  relay.finished(held.request->id, true);
  ASSERT_TRUE(waitFor([&] { return !bar()->scanning(); }));
  settle();
  EXPECT_EQ(shownPages().first, "Junk File Overview");
  EXPECT_EQ(rows(), (Strings{late.string(), lateFolder.string()}));
  EXPECT_TRUE(fs::exists(lateFolder / "x"));
  EXPECT_EQ(line(), "1 File , 1 Folder Selected");
  EXPECT_TRUE(bar()->shredBtn()->isEnabled());
}

}  // namespace
