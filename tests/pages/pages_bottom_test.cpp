// The bottom page base: sizes, confirmation, button looks, the scan-all
// look, and the clean receiver.
#include <thread>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "cleaning/clean_protocol.h"
#include "cleaning/install_error.h"
#include "model/language_bundle.h"
#include "pages/framework/clean_end.h"
#include "pages/framework/right_bottom_view_controller.h"
#include "pages_fixture.h"
#include "platform/resources/bundle.h"

namespace pagestest {
namespace {

class RecordingBottomPage : public pages::RightBottomViewController {
 public:
  void cleanDidEnd(const pages::CleanEnd& end) override { ends.push_back(end); }
  void helperInstallFail(const std::string& error) override {
    installFails.push_back(error);
    onMain = std::this_thread::get_id() == mainThread;
  }
  std::vector<pages::CleanEnd> ends;
  std::vector<std::string> installFails;
  std::thread::id mainThread = std::this_thread::get_id();
  bool onMain = false;
};

class PagesBottom : public PagesTest {};

TEST_F(PagesBottom, TotalsAndTheSelectedCount) {
  pages::RightBottomViewController page;
  QLabel total, selected;
  setJunk({});
  page.updateSizeView(kJunk, &total);
  EXPECT_EQ(total.text(), "Zero KB in Total");
  EXPECT_EQ(page.updateSelectItemNumberAndSize(kJunk, &selected), 0);
  EXPECT_EQ(selected.text(), "Zero KB/0 Item Selected");

  // An off category counts nothing even with a checked file; a mixed file
  // counts its checked children, never itself.
  auto off = category("off", {node("a", 500, 1)}, 1000);
  off.state = 0;
  auto mixed = node("folder", 9999, -1, {node("c1", 1'000'000, 1), node("c2", 7, 0)});
  auto on = category("on", {mixed, node("b", 500'000, 1)}, 1'500'000);
  on.state = -1;
  setJunk({off, on});
  page.updateSizeView(kJunk, &total);
  EXPECT_EQ(total.text(), "1.5 MB in Total");
  EXPECT_EQ(page.updateSelectItemNumberAndSize(kJunk, &selected), 2);
  EXPECT_EQ(selected.text(), "1.5 MB/2 Item Selected");
}

TEST_F(PagesBottom, ConfirmationAndButtonLooks) {
  pages::RightBottomViewController page;
  dialogs_.answers = {0, 1, -1};
  EXPECT_TRUE(page.cleanModule(kJunk));
  EXPECT_FALSE(page.cleanModule(kJunk));
  EXPECT_FALSE(page.cleanModule(kJunk)) << "closing the alert cancels";
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[0].text.title, "Confirmation");
  EXPECT_EQ(dialogs_.shown[0].text.message, "Are you sure to delete selected files?");
  EXPECT_EQ(dialogs_.shown[0].text.buttons, (std::vector<QString>{"Confirm", "Cancel"}));
  EXPECT_TRUE(dialogs_.shown[0].text.warning);

  QPushButton reScan, clean;
  QLabel total;
  page.cleaning(&reScan, &clean, &total);
  EXPECT_FALSE(reScan.isEnabled() || clean.isEnabled());
  EXPECT_EQ(clean.text(), "Cleanning");
  page.cleanDone(&reScan, &clean, &total);
  EXPECT_TRUE(reScan.isEnabled() && clean.isEnabled());
  EXPECT_EQ(clean.text(), "Clean");
  EXPECT_EQ(total.text(), "Clean Done");
  // Outside the window the sidebar cannot be reached: never the current module.
  EXPECT_FALSE(page.determineCurrentView(0));
  EXPECT_FALSE(page.convertView(-1));
}

TEST_F(PagesBottom, ScanAllLookWaitsForTheMainQueue) {
  pages::RightBottomViewController page;
  QLabel path("scanning /home");
  QPushButton scan;
  scan.setEnabled(false);
  path.show();
  page.systemStatusScanDone(&path, &scan);
  EXPECT_FALSE(scan.isEnabled()) << "nothing changes before the main queue runs";
  EXPECT_EQ(path.text(), "scanning /home");
  ASSERT_TRUE(waitFor([&] { return scan.isEnabled(); }));
  EXPECT_TRUE(path.isHidden());
  EXPECT_EQ(path.text(), "");
  EXPECT_EQ(scan.text(), "Re-View");
  EXPECT_FALSE(scan.icon().isNull());

  // From another thread, for a button gone by the time the block runs.
  auto* gone = new QPushButton;
  std::thread([&] { page.systemStatusScanDone(nullptr, gone); }).join();
  delete gone;
  QCoreApplication::processEvents();
}

TEST(PagesCleanEnd, FailuresAreNeverCleanDoneForWhatStayed) {
  auto end = pages::cleanEndAfterDone(true, {}, 3, 4000);
  EXPECT_TRUE(end.alertTitle.empty());
  EXPECT_TRUE(end.showCleanDone);
  EXPECT_EQ(end.number, 3);

  end = pages::cleanEndAfterDone(true, {}, 0, 0);  // nothing was checked
  EXPECT_TRUE(end.alertTitle.empty());
  EXPECT_TRUE(end.showCleanDone);

  end = pages::cleanEndAfterDone(true, {"file:///home/a%20b.txt", "file:///root/x"}, 1, 10);
  EXPECT_EQ(end.alertTitle, "Clean Failed");
  EXPECT_EQ(end.alertMessage, "2 items could not be removed:\n/home/a b.txt\n/root/x");
  EXPECT_TRUE(end.showCleanDone) << "what was removed still gets its pages";

  end = pages::cleanEndAfterDone(false, {"file:///root/x"}, 0, 0);
  EXPECT_FALSE(end.showCleanDone) << "nothing removed: the alert only";

  end = pages::cleanEndAfterDone(false, {}, 0, 0);
  EXPECT_EQ(end.alertMessage, "The clean did not finish.");

  end = pages::cleanEndAfterInstallError(cleaning::helperFailureText(cleaning::HelperFailure::noAgent), 0, 0);
  EXPECT_EQ(end.alertMessage, pages::helperFailureMessage("1022")) << "the text every page shows for that reason";
  EXPECT_FALSE(end.showCleanDone);
  end = pages::cleanEndAfterInstallError("Unkown Error!", 2, 20);
  EXPECT_TRUE(end.showCleanDone);
  EXPECT_EQ(end.size, 20);

  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("file:///f" + std::to_string(i));
  end = pages::cleanEndAfterDone(false, many, 0, 0);
  EXPECT_NE(end.alertMessage.find("/f9\nand 2 more"), std::string::npos) << end.alertMessage;
}

// Another copy's helper in the way: the reason in the interface language,
// the command that removes that copy as it is, on a line of its own, for a
// clean and for a shred alike.
TEST(PagesCleanEnd, AnotherCopysHelperShowsTheCommandThatRemovesIt) {
  const std::string code = "1012:/opt/sweepora";
  const std::string command = "\nSWEEPORA_PREFIX=/opt/sweepora scripts/uninstall";
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  const std::string german = pages::helperFailureMessage(code);
  const auto end = pages::cleanEndAfterInstallError(cleaning::helperFailureMessage(code), 0, 0);
  model::LanguageBundle::set(std::nullopt);
  EXPECT_EQ(german.rfind("Das auf diesem System installierte Hilfsprogramm", 0), 0u) << german;
  ASSERT_GE(german.size(), command.size());
  EXPECT_EQ(german.substr(german.size() - command.size()), command);
  EXPECT_EQ(end.alertMessage, german);
}

TEST_F(PagesBottom, ReceiverPassesCallsToALivePageOnTheMainQueueOnly) {
  auto* page = new RecordingBottomPage;
  auto receiver = page->cleanReceiver();
  receiver->done(true, {}, 2, 30);
  ASSERT_EQ(page->ends.size(), 1u);
  EXPECT_EQ(page->ends[0].size, 30);
  receiver->installErrorAndDeleteFile("1000", 0, 0);
  EXPECT_FALSE(page->ends[1].alertMessage.empty());

  std::thread([&] { receiver->installFail("1001"); }).join();
  EXPECT_TRUE(page->installFails.empty()) << "moved to the main queue, not run on the caller's";
  ASSERT_TRUE(waitFor([&] { return !page->installFails.empty(); }));
  EXPECT_TRUE(page->onMain);

  std::thread([&] { receiver->finished(false, {"file:///x"}); }).join();
  delete page;
  receiver->done(true, {}, 1, 1);  // the page is gone: dropped
  QCoreApplication::processEvents();
  SUCCEED();
}

}  // namespace
}  // namespace pagestest
