// The Duplicate and Similar folder choice and the Privacy browser check, in
// the real window offscreen.
#include <unistd.h>

#include <filesystem>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "fake_proc.h"
#include "metrics/system_status_service.h"
#include "overview_window.h"
#include "pages_support/scripted_scans.h"
#include "settings/setting_info.h"

namespace {

using metrics::SystemStatusService;
using overviewtest::addProcess;
using overviewtest::OverviewWindow;
using pages::OverviewLook;
using pagetest::ScriptedScans;

// Gives a reference into the shared scan dictionary, so a test can both read a module's state and
// set it: 1 while scanning, -1 with results ready, 0 for neither.
int64_t& state(std::string_view key) { return SystemStatusService::scanDict()[std::string(key)]; }

// Answers the chooser inside the call, so what the page does later (through
// the main queue) can be told from what it does at once.
class AnsweringDialogs final : public pages::Dialogs {
 public:
  // Returns at once without showing anything; the tests that use this class only need the folder
  // chooser.
  int runModal(QWidget*, const pages::DialogText&) override { return 0; }
  void chooseFolder(QWidget*, const QString&, std::function<void(std::optional<QString>)> done) override {
    done(answer);
  }
  // Stays set after use, so one answer serves several openings; while empty it acts as a cancel.
  std::optional<QString> answer;
};

// Drives the folder button through the fixture's scripted dialogs, for modules 6 (Duplicate) and 7
// (Similar).
class OverviewChoices : public OverviewWindow {
 protected:
  // Chooses `folder` (nullopt: cancel) on the module's folder button.
  void choose(int64_t module, std::optional<QString> folder) {
    // The answer must be in place before the click, since the click opens the chooser; settle()
    // then lets queued work finish.
    dialogs_.folders = {std::move(folder)};
    top(module)->selectPathBtn()->click();
    settle();
  }
  static std::string scanFolder(int64_t module) {
    // Any module other than 6 reads Similar's folder, so pass only 6 or 7.
    return module == 6 ? duplicates::DuplicateService::path() : duplicates::SimilarService::path();
  }
};

// Runs four choices on each module in turn, and each step starts from the folder the one before it
// left behind.
TEST_F(OverviewChoices, FolderButtonChoosesAResolvedFolder) {
  const auto plain = home() / "My Files été";
  const auto other = home() / "other";
  std::filesystem::create_directories(plain);
  std::filesystem::create_directories(other);
  std::filesystem::create_directory_symlink(other, home() / "link");
  for (int64_t module : {6, 7}) {
    SCOPED_TRACE(module);
    openOverview(module);
    EXPECT_EQ(top(module)->selectPathBtn()->toolTip(), "Click to change the scan path");
    const std::string before = scanFolder(module);

    // Cancel: one event, nothing else.
    state(module == 6 ? "Duplicate" : "Similar") = -1;
    // The state was changed without the page's knowledge; appearing again makes the page take on
    // the Review look that the cancel must then leave alone.
    bottom(module)->viewWillAppear();
    choose(module, std::nullopt);
    // The chooser opens at the current scan folder.
    EXPECT_EQ(dialogs_.folderStarts.back().toStdString(), before);
    EXPECT_EQ(scanFolder(module), before);
    EXPECT_EQ(bottom(module)->look(), OverviewLook::review);
    EXPECT_EQ(bottom(module)->scanBtn()->text(), "Review");

    // Blanks and accents, stored as they are; the button reads "Scan".
    choose(module, QString::fromStdString(plain.string()));
    // The expected side is made canonical too, because the path to the test's home may itself
    // contain a link.
    EXPECT_EQ(scanFolder(module), std::filesystem::canonical(plain).string());
    EXPECT_EQ(bottom(module)->look(), OverviewLook::scan);
    EXPECT_EQ(bottom(module)->scanBtn()->text(), "Scan");

    // Through a link: the real folder.
    choose(module, QString::fromStdString((home() / "link").string()));
    EXPECT_EQ(scanFolder(module), std::filesystem::canonical(other).string());

    // Gone before OK: the folder before stays.
    choose(module, QString::fromStdString((home() / "gone").string()));
    // This path was never created, so it can't be resolved and the folder reached through the link
    // is kept.
    EXPECT_EQ(scanFolder(module), std::filesystem::canonical(other).string());
  }
  // One event per opening, chosen or cancelled, named after the module.
  eventMark();
  std::vector<std::string> titles;
  for (const auto& [event, title] : events())
    if (event == "ChangePathEvent") titles.push_back(title);
  // Four openings per module: cancel, plain folder, link, missing folder. The resize appends
  // Similar's four after Duplicate's, which also checks the order.
  std::vector<std::string> expected(4, "Duplicate ChangePath Button");
  expected.resize(8, "Similar ChangePath Button");
  EXPECT_EQ(titles, expected);
}

// A new folder given in the middle of a scan changes the button's text but neither stops the scan
// nor starts another.
TEST_F(OverviewChoices, ChoosingWhileScanningKeepsTheRunningScan) {
  ScriptedScans scans;
  scans.script(7, ScriptedScans::evenSteps(2));
  const auto chosen = home() / "pictures";
  std::filesystem::create_directories(chosen);
  openOverview(7);
  bottom(7)->scanBtn()->click();
  // Wait for the scan to be really running, or the choice could come before it and test nothing.
  ASSERT_TRUE(waitFor([&] { return scans.running(7); }));
  choose(7, QString::fromStdString(chosen.string()));
  EXPECT_EQ(bottom(7)->scanBtn()->text(), "Scan");
  // The text already reads "Scan", but the button stays disabled until the running scan ends, so a
  // second one can't be started.
  EXPECT_FALSE(bottom(7)->scanBtn()->isEnabled());
  EXPECT_EQ(state("Similar"), 1);
  scans.finish(7);
  ASSERT_TRUE(waitFor([&] { return state("Similar") == -1; }));
  EXPECT_EQ(bottom(7)->scanBtn()->text(), "Review");
  EXPECT_TRUE(bottom(7)->scanBtn()->isEnabled());
  // Still the single start from the click above.
  EXPECT_EQ(scans.starts(7), 1);
}

TEST_F(OverviewChoices, DuplicateResetsItsButtonThroughTheMainQueue) {
  AnsweringDialogs answering;
  pages::Dialogs::setCurrentForTesting(&answering);
  const auto chosen = home() / "dups";
  std::filesystem::create_directories(chosen);
  answering.answer = QString::fromStdString(chosen.string());
  for (int64_t module : {6, 7}) {
    state(module == 6 ? "Duplicate" : "Similar") = -1;
    openOverview(module);
    ASSERT_EQ(bottom(module)->scanBtn()->text(), "Review");
    // Called directly instead of through choose(), whose settle() would run the main queue and
    // hide the difference between the two modules.
    top(module)->selectScanPathAction();
    EXPECT_EQ(scanFolder(module), std::filesystem::canonical(chosen).string());
    // Similar has reset its button by the time the call returns; Duplicate still reads "Review"
    // until the queue runs in settle().
    EXPECT_EQ(bottom(module)->scanBtn()->text(), module == 6 ? "Review" : "Scan") << module;
    settle();
    EXPECT_EQ(bottom(module)->scanBtn()->text(), "Scan") << module;
  }
  // Hand the fixture's dialogs back before the local ones go out of scope, or a dangling pointer
  // would stay installed.
  pages::Dialogs::setCurrentForTesting(&dialogs_);
}

class OverviewBrowserCheck : public OverviewWindow {
 protected:
  // Processes belong to the user running the test unless told otherwise, since only that user's
  // browsers count.
  void add(int64_t pid, const std::string& shortName, std::optional<std::string> exe, uid_t uid = ::geteuid()) {
    addProcess(root(), {.pid = pid, .uid = uid, .shortName = shortName, .exe = std::move(exe)});
  }
  // Presses Privacy's button; the alert shown, if any.
  std::optional<pages::DialogText> press() {
    // The list of shown dialogs keeps growing, so only a larger count proves that this press
    // raised an alert.
    const size_t before = dialogs_.shown.size();
    bottom(11)->scanBtn()->click();
    settle();
    if (dialogs_.shown.size() == before) return std::nullopt;
    return dialogs_.shown.back().text;
  }
  // Looks the text up by key, so the test holds for whatever language is in use.
  static QString message(const char* key) { return QString::fromStdString(settings::SettingInfo::localizedValueOf(key)); }
};

TEST_F(OverviewBrowserCheck, ARunningBrowserStopsThePressWithItsMessage) {
  ScriptedScans scans;
  scans.script(11, ScriptedScans::evenSteps(1));
  openOverview(11);
  // Compared again after the refused presses, to show that none of them logged an event.
  const size_t noEvents = eventMark();
  add(3, "bash", "/usr/bin/bash");
  add(4, "chrome", "/opt/google/chrome/chrome", ::geteuid() + 1);  // another user's

  struct Case {
    std::function<void()> arrange;
    const char* key;
  };
  // Only bash and another user's Chrome run so far, so the check lets the scan go ahead.
  EXPECT_TRUE(bottom(11)->closeBowser());
  // The processes pile up: in the second case Firefox (20) still runs beside Chromium (10), and
  // the lower pid decides the message.
  const std::vector<Case> cases = {
      {[&] { add(20, "GeckoMain", "/usr/lib/firefox-esr/firefox-esr"); }, "close_firefox_browser"},
      {[&] { add(10, "chromium", "/usr/lib/chromium/chromium"); }, "close_chrome_browser"},
  };
  for (const auto& c : cases) {
    c.arrange();
    auto shown = press();
    ASSERT_TRUE(shown.has_value()) << c.key;
    EXPECT_EQ(shown->title, "Warnning");
    EXPECT_EQ(shown->message, message(c.key));
    EXPECT_EQ(shown->buttons, std::vector<QString>{"OK"});
    EXPECT_EQ(state("Privacy"), 0);
    EXPECT_EQ(bottom(11)->scanBtn()->text(), "Scan");
  }
  // A "Web Content" child alone still runs Firefox.
  overviewtest::removeProcess(root(), 10);
  overviewtest::removeProcess(root(), 20);
  // The short name says nothing about Firefox; the browser is recognised by its exe link.
  add(30, "Web Content", "/usr/lib/firefox-esr/firefox-esr");
  auto shown = press();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->message, message("close_firefox_browser"));

  // Results ready: the check stands before Review too, and Re-Scan checks.
  state("Privacy") = -1;
  bottom(11)->viewWillAppear();
  shown = press();
  ASSERT_TRUE(shown.has_value());
  // The refused press must not have moved on to the Detail page.
  EXPECT_EQ(shownPages().first, "Privacy Overview");
  // Calls the scan directly, past the button, to show that this way in makes the same check.
  bottom(11)->scan();
  settle();
  EXPECT_EQ(scans.starts(11), 0);
  EXPECT_EQ(state("Privacy"), -1);
  EXPECT_EQ(eventMark(), noEvents);

  // Browser gone: the press goes on.
  overviewtest::removeProcess(root(), 30);
  EXPECT_EQ(press(), std::nullopt);
  // The state is still -1, so the press that now gets through opens the results and does not scan.
  EXPECT_EQ(shownPages().first, "Privacy Detail");
}

}  // namespace
