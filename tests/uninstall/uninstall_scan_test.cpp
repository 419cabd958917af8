// The Uninstall scan end to end: the categories it publishes, their sizes,
// its progress protocol, and the clean of what it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "cleaning/clean_protocol.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "support/clean_end_recorder.h"
#include "uninstall/uninstall_service.h"
#include "uninstall_fixture.h"

namespace {

using uninstall::UninstallService;
using uninstalltest::categoryFor;
using uninstalltest::leftoverPaths;
using Paths = std::vector<std::string>;
namespace stdfs = std::filesystem;
namespace plist = platform::plist;

class UninstallScan : public uninstalltest::UninstallFixture {};

// Five entries go into the applications folder and three come out: Editor, Viewer and Bare. Each
// category holds the bundle first and its leftovers after it, and its size is the sum of both.
TEST_F(UninstallScan, EachApplicationIsOneMeasuredCategory) {
  const std::string user = home() + "/Library";
  const std::string editor = makeApp("Editor.app", {.identifier = "com.acme.editor", .payload = 1000});
  writeFile(root() + "/Library/Preferences/com.acme.editor.plist", 100);
  writeFile(user + "/Application Support/Editor/a", 50);
  // A hidden file in a sub-folder, to show that a leftover folder is measured whole: 50 + 70 = 120
  // bytes.
  writeFile(user + "/Application Support/Editor/deep/.b", 70);
  // Differs from Editor in its display name and its binary Info.plist, so both the title and the
  // identifier must be read from that format.
  const std::string viewer = makeApp("Viewer.app", {.identifier = "org.view.viewer",
                                                    .displayName = "Viewer Deluxe",
                                                    .format = plist::Format::Binary,
                                                    .payload = 300});
  writeFile(user + "/Containers/org.view.viewer/data", 30);
  const std::string bare = makeApp("Bare.app", {.payload = 7});
  makeApp("Mail.app");                                   // protected
  writeFile(applications() + "/Notes.app", 5);           // a plain file

  auto record = runScan();
  ASSERT_EQ(record.doneCount, 1);
  ASSERT_TRUE(record.categories);
  ASSERT_EQ(record.categories->size(), 3u);

  const auto* editorCategory = categoryFor(*record.categories, editor);
  ASSERT_NE(editorCategory, nullptr);
  EXPECT_EQ(editorCategory->title, "Editor");
  EXPECT_EQ(leftoverPaths(*editorCategory),
            (Paths{user + "/Application Support/Editor", root() + "/Library/Preferences/com.acme.editor.plist"}));
  EXPECT_EQ(editorCategory->files[0]->size, treeBytes(editor));
  // Guards the size check above: the bundle must weigh more than its 1000 bytes of payload, since
  // Info.plist counts too.
  EXPECT_GT(treeBytes(editor), 1000);
  // 100 bytes from the system Library and 120 from the user's folder.
  EXPECT_EQ(editorCategory->size, treeBytes(editor) + 100 + 120);

  const auto* viewerCategory = categoryFor(*record.categories, viewer);
  ASSERT_NE(viewerCategory, nullptr);
  EXPECT_EQ(viewerCategory->title, "Viewer Deluxe");  // from a binary Info.plist
  EXPECT_EQ(leftoverPaths(*viewerCategory), Paths{user + "/Containers/org.view.viewer"});
  EXPECT_EQ(viewerCategory->size, treeBytes(viewer) + 30);

  const auto* bareCategory = categoryFor(*record.categories, bare);
  ASSERT_NE(bareCategory, nullptr);
  // With no identifier and nothing on disk under its name, the bundle is the only entry.
  ASSERT_EQ(bareCategory->files.size(), 1u);
  EXPECT_EQ(bareCategory->size, bareCategory->files[0]->size);

  int64_t total = 0;
  // Categories come in no promised order, so their numbers are collected in a set. Three
  // categories filling {0, 1, 2} means that no number is repeated or skipped, and a missing one
  // would show as -1.
  std::set<int64_t> finders;
  for (const auto& category : *record.categories) {
    SCOPED_TRACE(category.description);
    total += category.size;
    finders.insert(category.finder.value_or(-1));
    EXPECT_EQ(category.type, "app");
    EXPECT_EQ(category.image, "App_Cache");
    EXPECT_EQ(category.state, 0);
    EXPECT_EQ(category.url.url, category.description);  // a plain path
    const auto& app = category.files[0];
    EXPECT_TRUE(app->isFolder);
    EXPECT_EQ(app->name, category.title);
    EXPECT_EQ(app->url, platform::Url::fileURLWithPath(category.description, true));
    int64_t sum = 0;
    // Each entry's findex is its position in the list, and nothing is checked after a scan: the
    // user has to choose what to remove.
    for (size_t i = 0; i < category.files.size(); ++i) {
      EXPECT_EQ(category.files[i]->findex, static_cast<int64_t>(i));
      EXPECT_EQ(category.files[i]->checked, 0);
      EXPECT_TRUE(category.files[i]->children.empty());
      sum += category.files[i]->size;
    }
    EXPECT_EQ(category.size, sum);
  }
  EXPECT_EQ(finders, (std::set<int64_t>{0, 1, 2}));
  ASSERT_FALSE(record.texts.empty());
  EXPECT_EQ(record.texts.back(), model::LanguageBundle::localized("Organize Data"));
  // The byte count of the last progress call is the grand total over all categories.
  EXPECT_EQ(record.bytes.back(), total);
  EXPECT_EQ(record.percentSum(), 1.0f);
}

// Three bundles separate name from identifier. Browser.app has Chrome's identifier and gets
// Chrome's leftovers, while Chrome Remote Desktop shares only part of the name and gets none. The
// same leftover may be listed under two categories, as it is here for both Chrome bundles.
TEST_F(UninstallScan, GoogleChromeIsKnownByItsIdentifier) {
  const std::string user = home() + "/Library";
  writeFile(user + "/Application Support/Google/Chrome/Default/History", 10);
  writeFile(user + "/Preferences/com.google.Chrome.plist", 5);
  const std::string chrome = makeApp("Google Chrome.app", {.identifier = "com.google.Chrome"});
  const std::string remote = makeApp("Chrome Remote Desktop.app", {.identifier = "com.google.chromeremotedesktop"});
  const std::string renamed = makeApp("Browser.app", {.identifier = "com.google.Chrome"});

  auto record = runScan();
  ASSERT_TRUE(record.categories);
  const Paths chromeLeftovers{user + "/Application Support/Google/Chrome", user + "/Preferences/com.google.Chrome.plist"};
  const auto* chromeCategory = categoryFor(*record.categories, chrome);
  const auto* renamedCategory = categoryFor(*record.categories, renamed);
  const auto* remoteCategory = categoryFor(*record.categories, remote);
  ASSERT_TRUE(chromeCategory && renamedCategory && remoteCategory);
  EXPECT_EQ(leftoverPaths(*chromeCategory), chromeLeftovers);
  EXPECT_EQ(leftoverPaths(*renamedCategory), chromeLeftovers);
  // Not offered the user's browser profile for holding "Chrome" in its name.
  EXPECT_TRUE(leftoverPaths(*remoteCategory).empty());
  // Chrome's list keeps its fixed order.
  EXPECT_EQ(chromeCategory->files[1]->url.path(), user + "/Preferences/com.google.Chrome.plist");
}

// One application makes two equal shares, one for the bundle and one for the analysis, so each is
// 1 / 2 = 0.5. The closing "Organize Data" step reports text but no share, and done comes last.
TEST_F(UninstallScan, OneApplicationReportsInTheFixedOrder) {
  makeApp("Solo.app", {.payload = 4});
  auto record = runScan();
  EXPECT_EQ(record.steps, (Paths{"progress Solo.app", "percent", "progress Analyzing Data", "percent",
                                 "progress Organize Data", "done"}));
  EXPECT_EQ(record.percents, (std::vector<float>{0.5f, 0.5f}));
}

// With n applications there are n + 1 shares, and they must add up to exactly 1 in single
// precision. Equal shares alone would not do: for n = 9, adding 0.1f ten times gives slightly more
// than 1.
TEST_F(UninstallScan, ProgressAddsUpToOneForAnyNumberOfApplications) {
  for (int n : {0, 1, 2, 3, 6, 9}) {
    SCOPED_TRACE(n);
    // The folder is emptied for each round, or the applications of the round before would be
    // counted again.
    stdfs::remove_all(applications());
    makeFolder(applications());
    for (int i = 0; i < n; ++i) makeApp("App" + std::to_string(i) + ".app");
    auto record = runScan();
    EXPECT_EQ(record.percents.size(), static_cast<size_t>(n + 1));
    EXPECT_EQ(record.percentSum(), 1.0f);
    ASSERT_TRUE(record.categories);
    EXPECT_EQ(record.categories->size(), static_cast<size_t>(n));
  }
}

// A missing applications folder ends the same way as an empty one: done still comes, with an empty
// list. The single share is then the whole 1.0.
TEST_F(UninstallScan, NothingToListStillEndsWithAnEmptyList) {
  for (bool folderExists : {true, false}) {
    SCOPED_TRACE(folderExists ? "empty folder" : "no folder");
    if (!folderExists) stdfs::remove_all(applications());
    model::Category stale;
    stale.title = "stale";
    // Planted before the scan, so an empty result proves that the old list was cleared and not
    // just left unset.
    moduleCategories(UninstallService::moduleIndex).assign(1, stale);
    auto record = runScan();
    EXPECT_EQ(record.doneCount, 1);
    ASSERT_TRUE(record.categories);
    EXPECT_TRUE(record.categories->empty());
    EXPECT_EQ(record.steps, (Paths{"progress Analyzing Data", "percent", "progress Organize Data", "done"}));
    EXPECT_EQ(record.bytes.back(), 0);
    EXPECT_EQ(record.percentSum(), 1.0f);
  }
}

// A scan starts from nothing and doesn't merge: a bundle deleted between two scans must vanish
// from the list.
TEST_F(UninstallScan, ALaterScanReplacesTheEarlierCategories) {
  makeApp("Kept.app");
  const std::string gone = makeApp("Gone.app");
  ASSERT_EQ(runScan().categories->size(), 2u);
  stdfs::remove_all(gone);
  auto record = runScan();
  ASSERT_EQ(record.categories->size(), 1u);
  EXPECT_EQ(record.categories->front().description, applications() + "/Kept.app");
}

using Page = testsupport::CleanEndRecorder;

// Two applications of the same shape, only one of them checked, so the clean must take the bundle
// and leftover of the first and leave both of the second.
TEST_F(UninstallScan, CleanRemovesTheCheckedApplicationWithItsLeftovers) {
  const std::string removed = makeApp("Old.app", {.identifier = "com.acme.old"});
  const std::string leftover = writeFile(home() + "/Library/Preferences/com.acme.old.plist", 3);
  const std::string kept = makeApp("New.app", {.identifier = "com.acme.new"});
  const std::string keptLeftover = writeFile(home() + "/Library/Preferences/com.acme.new.plist", 3);
  auto record = runScan();
  ASSERT_TRUE(record.categories);
  const auto& categories = *record.categories;
  // Looked up by path because the position of a category isn't fixed.
  auto old = std::find_if(categories.begin(), categories.end(),
                          [&](const model::Category& c) { return c.description == removed; });
  ASSERT_NE(old, categories.end());
  // The category is named by its position. The position found in the record's copy also holds for
  // the catalogue, because nothing has changed the catalogue since the scan.
  model::AppModuleService::updateState(1, UninstallService::moduleIndex, old - categories.begin(), -1, std::nullopt);

  auto page = std::make_shared<Page>();
  UninstallService::cleanModule(page);
  // The end of the clean is reported to the page, so the main queue has to run until that arrives;
  // looking at the disk any sooner could find the files still there.
  ASSERT_TRUE(platform::dispatch::runMainUntil([&] { return page->ended; }, std::chrono::seconds(30)));
  // Matches the two entries of the checked category: the bundle and its one preferences file.
  EXPECT_EQ(page->number, 2);
  EXPECT_FALSE(stdfs::exists(removed));
  EXPECT_FALSE(stdfs::exists(leftover));
  EXPECT_TRUE(stdfs::exists(kept));
  EXPECT_TRUE(stdfs::exists(keptLeftover));
}

}  // namespace
