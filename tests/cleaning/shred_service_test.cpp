/*
 * Checks how files and folders are picked for shredding, sent to the relay and cleared away
 * afterwards. ShredService keeps the selection for the whole process: shredFile holds single
 * files, shredDict holds folders with the URLs of their files, and shred holds the URLs last sent.
 * addFileOrDict fills the first two, shred(page) sends everything through the shared XPCUtil, and
 * cleanDirectory removes the emptied folders together with their rows. The relay is scripted and
 * deletes nothing, so the tests remove the shredded files themselves. The last tests cover how a
 * long run is cut into requests and still ends once.
 */
#include "cleaning/shred_service.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cleaning/shred_chunks.h"
#include "cleaning/xpc_util.h"
#include "cleaning_support.h"
#include "model/app_module_service.h"
#include "platform/resources/bundle.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace dispatch = platform::dispatch;
using cleaning::ShredService;
using cleaningtest::RecordingPage;
using testsupport::ScriptedRelay;

// Files are kept and sent as percent-encoded URLs, while picks and folder keys are plain paths;
// expectations on files go through here.
std::string fileUrl(const fs::path& path) { return platform::Url::fileURLWithPath(path.string()).absoluteString(); }

// Gives each test an empty selection and a temporary folder. The selection, the shared client and
// the resource path outlive a test, so both SetUp and TearDown put them in order.
class Shredder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Work an earlier test left on the main queue runs now, before the selection is cleared, and
    // so cannot change it in the middle of this test.
    dispatch::drainMain();
    platform::Bundle::setMainResourcePathForTesting(SWEEPORA_SOURCE_DIR "/resources");
    model::AppModuleService::resetForTesting();
    clearSelection();
  }
  void TearDown() override {
    clearSelection();
    // The scripted relay is a local of the test body and is gone by now, so the shared client must
    // not keep its connector.
    cleaning::XPCUtil::main().setConnectorForTesting({});
    platform::Bundle::setMainResourcePathForTesting("");
    model::AppModuleService::resetForTesting();
  }
  static void clearSelection() {
    ShredService::shredFile().clear();
    ShredService::shredDict().clear();
    ShredService::shred().clear();
  }
  // Lists the rows in the order removeFileOrDirectory counts them: first the single files, then
  // the folders.
  static std::vector<std::string> rows() {
    std::vector<std::string> out = ShredService::shredFile();
    for (const auto& [key, set] : ShredService::shredDict()) out.push_back(key);
    return out;
  }
  testsupport::TempDir tmp_;
};

// The cases build on one another: each pick is judged against what the earlier rows left selected,
// so their order matters. "Documents" is accepted beside "Doc" because overlap goes by whole path
// components and not by a common beginning of the text.
TEST_F(Shredder, SelectionRules) {
  const fs::path home = tmp_.path();
  tmp_.writeFile("a.txt", "a");
  tmp_.writeFile("Doc/x.txt", "x");
  tmp_.writeFile("Doc/sub/z.txt", "z");
  tmp_.writeFile("Doc/.hidden", "h");
  tmp_.writeFile("Doc/with space%.txt", "s");
  // A link inside a picked folder is not followed or listed; it is missing from the expected files
  // of Doc below.
  fs::create_symlink(home / "a.txt", home / "Doc/link");
  tmp_.writeFile("Documents/y.txt", "y");
  tmp_.writeFile("App.app/Contents/MacOS/bin", "b");
  tmp_.makeDir("Empty");
  fs::create_symlink(home / "a.txt", home / "link-to-a");
  fs::create_symlink(home / "Doc", home / "Doc-alias");

  const std::string overlap = "Sweepora can't shred the folder as its superordinate/subordinate folder has been already seleted";
  const std::string duplicate = "This item is already in the list.";
  struct Case {
    const char* name;
    fs::path pick;
    bool accepted;
    std::string message;
  } cases[] = {
      {"a file", home / "a.txt", true, ""},
      {"the same file again", home / "a.txt", false, duplicate},
      {"nothing there", home / "absent", false, (home / "absent").string() + " isn't exist"},
      {"a link to a file", home / "link-to-a", false, (home / "link-to-a").string() + " is a symbolic link"},
      {"a folder", home / "Doc", true, ""},
      {"a sibling whose name extends it", home / "Documents", true, ""},
      {"a file in a picked folder", home / "Doc/x.txt", false, overlap},
      {"a folder in a picked folder", home / "Doc/sub", false, overlap},
      {"a picked folder reached through a link", home / "Doc-alias/sub", false, overlap},
      {"a folder around picked items", home, false, overlap},
      {"the folder again, with a slash", (home / "Doc").string() + "/", false, duplicate},
      {"an application package", home / "App.app", true, ""},
      {"an empty folder", home / "Empty", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [accepted, message] = ShredService::addFileOrDict(c.pick.string());
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(message, c.message);
  }

  // Five picks were accepted. The refused ones left no row behind.
  EXPECT_EQ(rows(), (std::vector<std::string>{(home / "a.txt").string(), (home / "Doc").string(),
                                              (home / "Documents").string(), (home / "App.app").string(),
                                              (home / "Empty").string()}));
  // Sorted on a copy, because the order in which a folder is walked is not fixed.
  auto doc = ShredService::shredDict()[0].second;
  std::sort(doc.begin(), doc.end());
  EXPECT_EQ(doc, (std::vector<std::string>{fileUrl(home / "Doc/.hidden"), fileUrl(home / "Doc/sub/z.txt"),
                                           fileUrl(home / "Doc/with space%.txt"), fileUrl(home / "Doc/x.txt")}));
  // The expected URLs come from the same encoder, so the encoding itself is pinned here: the space
  // becomes %20 and the percent sign %25.
  EXPECT_NE(fileUrl(home / "Doc/with space%.txt").find("with%20space%25.txt"), std::string::npos);
  // The folders are numbered Doc 0, Documents 1, App.app 2 and Empty 3. A package counts as a
  // folder whose files are listed one by one.
  EXPECT_EQ(ShredService::shredDict()[2].second, std::vector<std::string>{fileUrl(home / "App.app/Contents/MacOS/bin")});
  EXPECT_TRUE(ShredService::shredDict()[3].second.empty());

  // Row 0 is the single file, so row 2 is folder 1, Documents.
  ShredService::removeFileOrDirectory(2);   // the second folder row
  ShredService::removeFileOrDirectory(99);  // no such row
  EXPECT_EQ(rows(), (std::vector<std::string>{(home / "a.txt").string(), (home / "Doc").string(),
                                              (home / "App.app").string(), (home / "Empty").string()}));
  ShredService::removeFileOrDirectory(0);
  EXPECT_EQ(rows().front(), (home / "Doc").string());
}

// One failed file inside a folder and one failed picked file: that folder
// stays on disk and selected; the other folder goes.
TEST_F(Shredder, FailedFilesKeepTheirFolder) {
  const fs::path home = tmp_.path();
  tmp_.writeFile("F1/f1a", "1234");
  tmp_.writeFile("F1/f1b", "12");
  tmp_.writeFile("F2/f2a", "123");
  tmp_.writeFile("p1 file", "1");
  for (const char* pick : {"F1", "F2", "p1 file"}) ASSERT_TRUE(ShredService::addFileOrDict((home / pick).string()).first);

  // The failing names are given as they appear in the URL, so the space in "p1 file" is written
  // %20.
  ScriptedRelay relay(testsupport::helperFails({"f1b", "p1%20file"}));
  cleaning::XPCUtil::main().setConnectorForTesting(relay.connector());
  auto page = std::make_shared<RecordingPage>();
  ShredService::shred(page);
  // The result is recorded off this thread; only after it has come is the main queue drained, so
  // that whatever it posted there has run before the checks.
  ASSERT_TRUE(cleaningtest::waitFor([&] {
    std::lock_guard lock(page->inheritedMutex);
    return !page->inheritedFinished.empty();
  }));
  dispatch::drainMain();

  ASSERT_EQ(relay.requests().size(), 1u);
  const auto sent = relay.requests()[0];
  EXPECT_EQ(sent.kind, 2);
  auto expected = std::vector<std::string>{fileUrl(home / "F1/f1a"), fileUrl(home / "F1/f1b"),
                                           fileUrl(home / "F2/f2a"), fileUrl(home / "p1 file")};
  // A sorted copy is compared with the expected list, while sent.urls keeps its order for the
  // comparison with shred() below.
  auto urls = sent.urls;
  std::sort(urls.begin(), urls.end());
  EXPECT_EQ(urls, expected);
  EXPECT_EQ(ShredService::shred(), sent.urls);
  // Sizes are noted in bytes under the file's URL: "1234" gives 4.
  EXPECT_EQ(ShredService::shredFilePathAndSize()[fileUrl(home / "F1/f1a")], 4);
  EXPECT_EQ(ShredService::shredFilePathAndSize()[fileUrl(home / "p1 file")], 1);

  std::vector<std::string> failed;
  {
    std::lock_guard lock(page->inheritedMutex);
    failed = page->inheritedFinished[0].second;
    // Failed files make the whole result false; the second part names them.
    EXPECT_FALSE(page->inheritedFinished[0].first);
    for (const auto& url : page->inheritedProcessed)
      EXPECT_NE(std::find(sent.urls.begin(), sent.urls.end(), url), sent.urls.end()) << url;
  }
  // What the Shredder page passes: the folders whose sets hold a failure.
  std::vector<std::string> errorDict;
  // "p1 file" failed as well but belongs to no folder's set, so it adds no key. Only F1, through
  // f1b, is found.
  for (const auto& [key, set] : ShredService::shredDict())
    for (const auto& f : failed)
      if (std::find(set.begin(), set.end(), f) != set.end()) errorDict.push_back(key);
  EXPECT_EQ(errorDict, std::vector<std::string>{(home / "F1").string()});

  // What the helper shreds is gone from the disk.
  fs::remove(home / "F1/f1a");
  fs::remove(home / "F2/f2a");
  // F1 is passed in as a folder to keep, so its staying is not reported as a failure to remove; F2
  // is empty and goes.
  EXPECT_TRUE(ShredService::cleanDirectory(errorDict).empty());
  EXPECT_TRUE(fs::exists(home / "F1/f1b"));
  EXPECT_FALSE(fs::exists(home / "F2"));
  ASSERT_EQ(ShredService::shredDict().size(), 1u);
  // The kept row lists only what is still to be shredded: f1a is gone from the disk and from the
  // set.
  EXPECT_EQ(ShredService::shredDict()[0].second, std::vector<std::string>{fileUrl(home / "F1/f1b")});
}

// Removing a folder needs write permission on its parent. F3 sits in "locked", which refuses it,
// and F4 in "open", which allows it; only F4 loses its row.
TEST_F(Shredder, FolderThatCannotBeRemovedKeepsItsRow) {
  // The user nobody has to be able to pass through the temporary folder to reach either one.
  fs::permissions(tmp_.path(), fs::perms(0755));
  tmp_.writeFile("locked/F3/f", "x");
  tmp_.writeFile("open/F4/f", "x");
  fs::permissions(tmp_.path() / "open", fs::perms(0777));
  fs::permissions(tmp_.path() / "open/F4", fs::perms(0777));
  ASSERT_TRUE(ShredService::addFileOrDict((tmp_.path() / "locked/F3").string()).first);
  ASSERT_TRUE(ShredService::addFileOrDict((tmp_.path() / "open/F4").string()).first);
  // Both folders' files were shredded.
  fs::remove(tmp_.path() / "locked/F3/f");
  fs::remove(tmp_.path() / "open/F4/f");
  fs::permissions(tmp_.path() / "locked", fs::perms(0555));
  std::vector<std::string> notRemoved;
  {
    // Root is not held back by permission bits, so the call runs as nobody. The block ends before
    // the checks, which run as the test's own user again.
    testsupport::ActAsNobody nobody;
    notRemoved = ShredService::cleanDirectory();
  }
  EXPECT_EQ(notRemoved, std::vector<std::string>{(tmp_.path() / "locked/F3").string()});
  EXPECT_EQ(rows(), std::vector<std::string>{(tmp_.path() / "locked/F3").string()});
  EXPECT_FALSE(fs::exists(tmp_.path() / "open/F4"));
}

TEST_F(Shredder, SizesOfFilesAndFolders) {
  tmp_.writeFile("d/a", "123");
  tmp_.writeFile("d/e/b", "4567");
  EXPECT_EQ(ShredService::getSize(platform::Url::fileURLWithPath((tmp_.path() / "d/a").string())), 3);
  // A folder's size is the sum over its files at every depth, here 3 + 4; a path that does not
  // exist counts as 0.
  EXPECT_EQ(ShredService::getSize(platform::Url::fileURLWithPath((tmp_.path() / "d").string())), 7);
  EXPECT_EQ(ShredService::getSize(platform::Url::fileURLWithPath((tmp_.path() / "none").string())), 0);
}

// A folder goes only when no regular file is left in it: what may remain is
// empty folders and entries that are never shredded, removed as entries.
// A folder still holding a file (one that came after the pick) stays, with
// its file list read again.
TEST_F(Shredder, CleanDirectoryRemovesOnlyFoldersWithoutFiles) {
  const fs::path home = tmp_.path();
  tmp_.writeFile("outside/keep.txt", "keep");
  tmp_.writeFile("Gone/a.txt", "a");
  tmp_.makeDir("Gone/empty/deeper");
  fs::create_symlink(home / "outside/keep.txt", home / "Gone/link");
  // Both links point at a folder outside the pick. Removal has to take the links themselves and
  // must not follow them, or keep.txt would be lost.
  fs::create_directory_symlink(home / "outside", home / "Gone/folder-link");
  ASSERT_EQ(mkfifo((home / "Gone/fifo").c_str(), 0600), 0);
  tmp_.writeFile("Grown/b.txt", "b");
  ASSERT_TRUE(ShredService::addFileOrDict((home / "Gone").string()).first);
  ASSERT_TRUE(ShredService::addFileOrDict((home / "Grown").string()).first);
  fs::remove(home / "Gone/a.txt");
  fs::remove(home / "Grown/b.txt");
  // Created after the pick, so the stored list of Grown does not know this file. The check has to
  // look at the disk, not at the list.
  tmp_.writeFile("Grown/new.txt", "n");

  EXPECT_EQ(ShredService::cleanDirectory(), std::vector<std::string>{(home / "Grown").string()});
  // symlink_status looks at the entry itself, so nothing at all may be left under this name.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "Gone")));
  EXPECT_EQ(rows(), std::vector<std::string>{(home / "Grown").string()});
  EXPECT_EQ(ShredService::shredDict()[0].second, std::vector<std::string>{fileUrl(home / "Grown/new.txt")});
  EXPECT_TRUE(fs::exists(home / "Grown/new.txt"));
  EXPECT_TRUE(fs::exists(home / "outside/keep.txt"));
}

// A run larger than one message goes as several requests, one after the
// other; the receiver hears every file and one end for the run.
TEST_F(Shredder, ChunksKeepWithinTheMessageBounds) {
  using cleaning::shredChunks;
  using Strings = std::vector<std::string>;
  // The bounds are the entry count, then the bytes. A chunk may fill a bound exactly: with 5
  // bytes, "aaa" and "bb" go together and "cccc" opens the next one. A string longer than the
  // bound is sent alone and not dropped or cut, and an empty run still gives one chunk, so it gets
  // a request and an end.
  struct Case {
    const char* name;
    Strings strings;
    cleaning::ShredChunkBounds bounds;
    std::vector<Strings> chunks;
  } cases[] = {
      {"nothing: one empty request", {}, {}, {Strings{}}},
      {"by count", {"a", "b", "c", "d", "e"}, {2, 100}, {{"a", "b"}, {"c", "d"}, {"e"}}},
      {"by bytes", {"aaa", "bb", "cccc", "d"}, {10, 5}, {{"aaa", "bb"}, {"cccc", "d"}}},
      {"a string above the bound goes alone", {"a", "bbbbbbb", "c"}, {10, 4}, {{"a"}, {"bbbbbbb"}, {"c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shredChunks(c.strings, c.bounds), c.chunks);
  }
  // The product's bounds stay well inside one message (32 MiB, 2^20 values).
  const cleaning::ShredChunkBounds product;
  // Counts two values for each entry and 16 for the rest of the message, which allows at most
  // 524280 entries.
  EXPECT_LE(product.maxEntries * 2 + 16, size_t{1} << 20);
  // With 8 bytes added per entry, a full chunk takes up no more than half of the 32 MiB.
  EXPECT_LE(product.maxBytes + product.maxEntries * 8, size_t{16} << 20);
}

TEST_F(Shredder, ChunkedRunEndsOnceForAllChunks) {
  using Strings = std::vector<std::string>;
  // The count bound decides here: the chunks are a and b, c and d, then e alone. The byte bound of
  // 1000 is never reached.
  const auto chunks = cleaning::shredChunks({"file:///h/a", "file:///h/b", "file:///h/c", "file:///h/d", "file:///h/e"},
                                            {2, 1000});
  struct Case {
    const char* name;
    // Which request (0, 1, 2) cannot reach the helper; -1: none.
    int installFailAt;
    bool result;
    Strings errorFiles;
    Strings processed;
    bool installFail;
  } cases[] = {
      {"every chunk answered", -1, false, {"file:///h/c"}, {"file:///h/a", "file:///h/b", "file:///h/d", "file:///h/e"}, false},
      {"the helper unreachable at once", 0, false, {}, {}, true},
      {"the helper gone for the second chunk", 1, false, {"file:///h/c", "file:///h/d", "file:///h/e"},
       {"file:///h/a", "file:///h/b"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto failing = testsupport::helperFails({"c"});
    ScriptedRelay relay([&c, failing](const ScriptedRelay::Request& request, ScriptedRelay& r) {
      // The request being answered is already in requests(), so the size less one is its index.
      if (static_cast<int>(r.requests().size()) - 1 == c.installFailAt) return r.installFail(request.id, "5");
      failing(request, r);
    });
    cleaning::XPCUtil::main().setConnectorForTesting(relay.connector());
    auto page = std::make_shared<RecordingPage>();
    cleaning::sendShredChunks(chunks, page);
    // Either kind of end stops the wait, since a run has one or the other.
    ASSERT_TRUE(cleaningtest::waitFor([&] {
      std::lock_guard lock(page->inheritedMutex);
      return !page->inheritedFinished.empty() || !page->inheritedInstallFails.empty();
    }));
    dispatch::drainMain();
    std::lock_guard lock(page->inheritedMutex);
    EXPECT_EQ(page->inheritedProcessed, c.processed);
    // An install failure is passed on as such only when the first chunk meets it. At the second, a
    // and b are already done, so the page gets a false result with c, d and e: the chunk that
    // failed and all after it.
    EXPECT_EQ(page->inheritedInstallFails.size(), c.installFail ? 1u : 0u);
    if (!c.installFail) {
      ASSERT_EQ(page->inheritedFinished.size(), 1u);
      EXPECT_EQ(page->inheritedFinished[0].first, c.result);
      EXPECT_EQ(page->inheritedFinished[0].second, c.errorFiles);
    } else {
      EXPECT_TRUE(page->inheritedFinished.empty());
    }
    // One request per chunk reached, in order.
    const auto requests = relay.requests();
    // Chunks after a failed one are not sent: a failure at index 1 leaves two requests, while -1
    // lets all three through.
    ASSERT_EQ(requests.size(), c.installFailAt < 0 ? 3u : static_cast<size_t>(c.installFailAt) + 1);
    for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].urls, chunks[i]);
    // This case's relay ends with the loop body, so the shared client is taken off it first.
    cleaning::XPCUtil::main().setConnectorForTesting({});
  }
}

}  // namespace
