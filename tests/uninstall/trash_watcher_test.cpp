// The Trash watcher: which bundles it reports, what their categories hold,
// and that a bundle put into a watched Trash is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "uninstall/uninstall_folder_info.h"
#include "uninstall/uninstall_info.h"
#include "uninstall_fixture.h"

namespace {

using uninstall::UninstallInfo;
using uninstalltest::leftoverPaths;
using Paths = std::vector<std::string>;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// UninstallInfo keeps its baseline, last listing and results in static state, so each test resets
// it on the way in and again on the way out. A watcher built in one test would otherwise decide
// what counts as new in the next.
class TrashWatcher : public uninstalltest::UninstallFixture {
 protected:
  void SetUp() override {
    // The base class goes first because it installs the module catalogue that stored() indexes.
    UninstallFixture::SetUp();
    UninstallInfo::resetForTesting();
    trash = makeFolder(home() + "/.local/share/Trash/files");
  }
  void TearDown() override {
    // Reset before the base class drains the main queue, so a block still waiting there meets
    // cleared state.
    UninstallInfo::resetForTesting();
    UninstallFixture::TearDown();
  }

  // A reference into the live catalogue, so tests can both read and plant a value. An unset
  // optional means nothing was ever stored, while an empty vector means a check ran and found
  // nothing.
  std::optional<std::vector<model::Category>>& stored() {
    return model::AppModuleService::appModules()[UninstallInfo::catalogueIndex].categories;
  }
  // Plants a list that no check would produce. A check replaces the whole list, so the marker
  // still being there afterwards proves that no check stored a result.
  void markStored() {
    model::Category marker;
    marker.title = "marker";
    stored() = std::vector<model::Category>{marker};
  }
  bool storedIsMarker() { return stored() && stored()->size() == 1 && stored()->front().title == "marker"; }

  // Takes its argument by value, so the caller's list keeps its order. Used where the order of a
  // directory walk must not decide the outcome.
  static Paths sorted(Paths paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::string trash;
};

// The suffix must be exactly ".app" in lower case, and the entry must be a folder. The walk goes
// into hidden folders and into bundles themselves, so D.app is listed next to the A.app that holds
// it. A missing Trash gives an empty list, not an error.
TEST_F(TrashWatcher, ListsApplicationFoldersAtAnyDepthRelativeToTheTrash) {
  makeBundle(trash, "A.app");
  makeBundle(trash + "/A.app/Contents/Helpers", "D.app");
  makeBundle(trash + "/Folder", "B.app");
  makeBundle(trash + "/.hidden", "C.app");
  writeFile(trash + "/E.app", 3);  // a file is no application
  makeBundle(trash, "F.APP");
  makeBundle(trash, "G.application");
  EXPECT_EQ(sorted(UninstallInfo::arrayOfApplicationInTrash(trash)),
            sorted({"A.app", "A.app/Contents/Helpers/D.app", "Folder/B.app", ".hidden/C.app"}));
  EXPECT_TRUE(UninstallInfo::arrayOfApplicationInTrash(trash + "/missing").empty());
}

TEST_F(TrashWatcher, ReportsBundlesTrashedLaterWithLeftoversNamedExactly) {
  const std::string user = home() + "/Library";
  const std::string old = makeBundle(trash, "Old.app", {.identifier = "com.acme.old"});
  // Construction takes the baseline: Old.app is already there and so never counts as new, while
  // anything added after this line does. Moving this line below the next bundle would leave
  // nothing to report.
  UninstallInfo watcher(trash);
  EXPECT_EQ(UninstallInfo::whiteList(), Paths{"Old.app"});

  makeApp("New.app", {.identifier = "com.acme.new"});  // an installed namesake
  // Same name and identifier as the installed copy but 40 bytes of payload instead of none, so the
  // size checks below can tell which of the two was measured.
  const std::string trashed = makeBundle(trash, "New.app", {.identifier = "com.acme.new", .payload = 40});
  writeFile(user + "/Containers/com.acme.new/data", 6);
  writeFile(user + "/Application Support/New", 4);
  writeFile(user + "/Preferences/com.acme.new.plist", 1);  // only exact names
  writeFile(user + "/LaunchAgents/com.acme.new", 1);       // not a watched folder
  writeFile(user + "/WebKit/com.acme.new", 1);             // not a watched folder
  // Would match Old.app exactly, but a bundle in the baseline gets no category, so this must
  // appear nowhere.
  writeFile(user + "/Preferences/com.acme.old", 1);

  // Called directly instead of through the stream; the result is in place on return, with no need
  // to run the main queue.
  UninstallInfo::checkForNewApplicationBundlesInTrash(trash);
  ASSERT_TRUE(stored());
  ASSERT_EQ(stored()->size(), 1u);
  const model::Category& category = stored()->front();
  EXPECT_EQ(category.description, trashed);
  EXPECT_EQ(category.finder, 0);
  EXPECT_EQ(category.type, "app");
  // The two matches come from different keys: "New" is the bundle name without its suffix, and
  // "com.acme.new" is the identifier.
  EXPECT_EQ(leftoverPaths(category), (Paths{user + "/Application Support/New", user + "/Containers/com.acme.new"}));
  // The entry is the bundle in the Trash, not the installed one.
  EXPECT_EQ(category.files[0]->url, platform::Url::fileURLWithPath(trashed, true));
  EXPECT_EQ(category.files[0]->size, treeBytes(trashed));
  // The bundle's own bytes (the 40 of payload plus its Info.plist) and then the two leftovers of 6
  // and 4.
  EXPECT_EQ(category.size, treeBytes(trashed) + 6 + 4);

  // The baseline never changes: the old bundle put back is still not new,
  // and the new one is reported again.
  stdfs::rename(old, root() + "/Old.app");
  stdfs::rename(root() + "/Old.app", old);
  UninstallInfo::checkForNewApplicationBundlesInTrash(trash);
  ASSERT_EQ(stored()->size(), 1u);
  EXPECT_EQ(stored()->front().description, trashed);
}

// The marker shows that a check with nothing to report overwrites the old result with an empty
// list instead of leaving it standing.
TEST_F(TrashWatcher, ATrashWithoutNewBundlesStoresAnEmptyList) {
  makeBundle(trash, "Old.app");
  UninstallInfo watcher(trash);
  writeFile(trash + "/note.txt", 1);
  markStored();
  UninstallInfo::checkForNewApplicationBundlesInTrash(trash);
  ASSERT_TRUE(stored());
  EXPECT_TRUE(stored()->empty());
}

// eventWatcher compares the folder's listing with the last one it kept and runs a check only when
// they differ. The marker tells the two cases apart.
TEST_F(TrashWatcher, ChecksOnlyWhenTheListingChanges) {
  UninstallInfo watcher(trash);
  markStored();
  UninstallInfo::eventWatcher(trash);  // empty, like the first listing
  EXPECT_TRUE(storedIsMarker());

  writeFile(trash + "/.DS_Store", 1);  // hidden names count
  // The listing goes from empty to one name, so a check runs. It finds no bundle and stores an
  // empty list, which wipes the marker.
  UninstallInfo::eventWatcher(trash);
  EXPECT_FALSE(storedIsMarker());
  EXPECT_EQ(UninstallInfo::currentDirectory(), Paths{".DS_Store"});

  markStored();
  UninstallInfo::eventWatcher(trash);  // same listing again
  EXPECT_TRUE(storedIsMarker());

  // A failed listing must not be taken for an empty one: that would differ from the kept listing,
  // start a check and lose the remembered names.
  UninstallInfo::eventWatcher(trash + "/missing");  // cannot be listed: dropped
  EXPECT_TRUE(storedIsMarker());
  EXPECT_EQ(UninstallInfo::currentDirectory(), Paths{".DS_Store"});
}

// The identifier decides, not the name: Browser.app gets the fixed Chrome locations, while "Chrome
// Tools.app" with another identifier gets none. A bundle that isn't there gives an empty result.
TEST_F(TrashWatcher, GoogleChromeGetsItsFixedLocationsButNotWebKit) {
  for (auto suffix : uninstall::UninstallFolderInfo::chromeLeftovers) writeFile(home() + std::string(suffix), 1);
  UninstallInfo watcher(trash);
  makeBundle(trash, "Browser.app", {.identifier = "com.google.Chrome"});
  makeBundle(trash, "Chrome Tools.app", {.identifier = "org.example.tools"});
  const auto chrome = UninstallInfo::matchesForApplication("Browser.app", trash);
  EXPECT_EQ(chrome.size(), 9u);
  EXPECT_FALSE(chrome.contains(home() + "/Library/WebKit/com.google.Chrome"));
  EXPECT_TRUE(UninstallInfo::matchesForApplication("Chrome Tools.app", trash).empty());
  EXPECT_TRUE(UninstallInfo::matchesForApplication("Missing.app", trash).empty());
}

// A hidden name directly in the folder is left out with everything below it, so .hidden and its x
// don't count. Deeper down hidden names do count, as a/.h shows.
TEST_F(TrashWatcher, CountsVisibleItemsBelowAFolder) {
  writeFile(trash + "/a/b/c", 1);
  writeFile(trash + "/a/.h", 1);
  writeFile(trash + "/.hidden/x", 1);
  writeFile(trash + "/top", 1);
  EXPECT_EQ(UninstallInfo::visibleItemsCountAtPath(trash), 5);  // a, a/b, a/b/c, a/.h, top
}

TEST_F(TrashWatcher, SeesABundleMovedIntoTheWatchedTrash) {
  makeBundle(trash, "Old.app");
  // Built outside the watched folder and then moved in by one rename, so the watcher never sees a
  // half-written bundle.
  const std::string staged = makeBundle(root() + "/staging", "Fresh.app", {.identifier = "com.acme.fresh"});
  UninstallInfo watcher(trash);
  watcher.startWatchStream();

  stdfs::rename(staged, trash + "/Fresh.app");
  // Events are delivered on the main queue, which this thread has to run. The 20 seconds are only
  // an upper limit; the wait ends as soon as a category is stored.
  ASSERT_TRUE(platform::dispatch::runMainUntil([&] { return stored() && !stored()->empty(); }, 20s));
  ASSERT_EQ(stored()->size(), 1u);
  EXPECT_EQ(stored()->front().description, trash + "/Fresh.app");
  watcher.stopWatchStream();
}

// A desktop trashes a bundle by writing its note in "info" and then moving
// it into "files"; two trashed together make one batch naming "info" first.
TEST_F(TrashWatcher, SeesEveryBundleOfABatchWhateverFolderComesFirst) {
  // Here the parent of "files" is watched, so the bundles lie one level below the watched folder.
  // The local name hides the fixture's root().
  const std::string root = home() + "/.local/share/Trash";
  makeFolder(root + "/info");
  const std::string first = makeBundle(home() + "/staging", "First.app", {.identifier = "com.acme.first"});
  const std::string second = makeBundle(home() + "/staging", "Second.app", {.identifier = "com.acme.second"});
  UninstallInfo watcher(root);
  watcher.startWatchStream();

  writeFile(root + "/info/First.app.trashinfo", 10);
  writeFile(root + "/info/Second.app.trashinfo", 10);
  stdfs::rename(first, trash + "/First.app");
  stdfs::rename(second, trash + "/Second.app");
  // Waits for both bundles, not just for the first result. If the changes come as several batches,
  // a later check still lists both, since neither is in the baseline.
  ASSERT_TRUE(platform::dispatch::runMainUntil([&] { return stored() && stored()->size() == 2; }, 20s));
  Paths listed;
  for (const auto& category : *stored()) listed.push_back(category.description);
  EXPECT_EQ(sorted(listed), (Paths{trash + "/First.app", trash + "/Second.app"}));
  watcher.stopWatchStream();

  // The same batch handed over directly, the changed sub-folder first.
  UninstallInfo::resetForTesting();
  // Built after the reset and before Third.app arrives, so First.app and Second.app, still in the
  // Trash, fall into the new baseline and only the third is new.
  UninstallInfo later(root);
  const std::string third = makeBundle(home() + "/staging", "Third.app");
  stdfs::rename(third, trash + "/Third.app");
  // The marker also makes a list of one, so it is the description below, not the size, that proves
  // a check ran.
  markStored();
  UninstallInfo::eventBatch(root, {trash, root + "/info"});
  ASSERT_TRUE(stored());
  ASSERT_EQ(stored()->size(), 1u);
  EXPECT_EQ(stored()->front().description, trash + "/Third.app");
}

}  // namespace
