// Safari's stores, built from the columns and keys the reader reads, and the
// shared cookie store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "platform/resources/plist.h"
#include "platform/services/cookie_store.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/trace_key.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyFolderInfo;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using namespace privacytest;
namespace plist = platform::plist;

// A visit points to its page through history_item, so one address can have several visits. The
// reader keys entries by the visit's id, not the page's.
constexpr const char* kHistoryLayout =
    "CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE,"
    " domain_expansion TEXT NULL, visit_count INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT, history_item INTEGER NOT NULL,"
    " visit_time REAL NOT NULL, title TEXT NULL);";
constexpr const char* kTrackerLayout = "CREATE TABLE Origins (origin TEXT UNIQUE ON CONFLICT REPLACE, path TEXT);";

// Converting from floating-point seconds to a clock that counts whole ticks needs an explicit
// duration_cast, which cuts off what a tick cannot hold. The tests pass whole seconds, so nothing
// is lost.
platform::Date at(double secondsSince1970) {
  return platform::Date(std::chrono::duration_cast<platform::Date::duration>(
      std::chrono::duration<double>(secondsSince1970)));
}

// The kinds come in the tree's own iteration order, which is not the display order in findex:
// without Safari, Cookie has findex 0 but is second here.
std::vector<Kind> kindsOf(const PrivacyService::PrivacyTree& tree) {
  std::vector<Kind> kinds;
  for (const auto& [kind, n] : tree) kinds.push_back(kind);
  return kinds;
}

class SafariReaderTest : public PrivacyTest {
 protected:
  // Called by the tests that need it and not from SetUp, so that one test can run without Safari's
  // folder. An ASSERT that fails in here ends this helper, not the calling test.
  void buildSafari() {
    useLayout(platform::BrowserLayout::MacOS);
    const fs::path safari = safariFolder();
    // Visit 5 has time 0.0, the very start of Safari's count, and the later visit 6 has the higher
    // id, so newest first is the reverse of the rows' order.
    createStore(safari / "History.db", kHistoryLayout,
                "insert into history_items(id, url) values (1, 'https://a.example/');"
                "insert into history_visits(id, history_item, visit_time) values (5, 1, 0.0), (6, 1, 600000000.0);");
    const fs::path storage = safari / "LocalStorage";
    // This also creates LocalStorage itself, which the stream below needs, since it creates no
    // folders. The folder's name ends like a store's, so a reader that just tests whether the path
    // exists would list it.
    fs::create_directories(storage / "folder.localstorage");
    std::ofstream(storage / "https_a.example_0.localstorage") << std::string(400, 's');
    // Three rows, of which one names a file, one a path where nothing exists and one a folder; the
    // first alone should become an entry.
    createStore(storage / "StorageTracker.db", kTrackerLayout,
                "insert into Origins values ('https_a.example_0', '" +
                    (storage / "https_a.example_0.localstorage").string() + "'), ('gone', '" +
                    (storage / "gone.localstorage").string() + "'), ('folder', '" +
                    (storage / "folder.localstorage").string() + "');");

    fs::create_directories(home() / "Downloads");
    std::ofstream(home() / "Downloads/s.bin") << std::string(900, 'b');
    std::ofstream(home() / "Downloads/empty.bin").flush();
    // The string in second place must be skipped without shifting the positions of the later
    // downloads. ID-3 names a file that is not there and ID-4 an empty one, and neither has a
    // finish date.
    plist::Array history{
        plist::Dictionary{{"DownloadEntryPath", "~/Downloads/s.bin"},
                          {"DownloadEntryIdentifier", "ID-1"},
                          {"DownloadEntryDateFinishedKey", at(1600000000)}},
        plist::Value("not a download"),
        plist::Dictionary{{"DownloadEntryPath", "~/Downloads/gone.bin"}, {"DownloadEntryIdentifier", "ID-3"}},
        plist::Dictionary{{"DownloadEntryPath", "~/Downloads/empty.bin"}, {"DownloadEntryIdentifier", "ID-4"}},
    };
    ASSERT_TRUE(plist::writeFile((safari / "Downloads.plist").string(),
                                 plist::Dictionary{{"DownloadHistory", history}}, plist::Format::Binary));

    auto store = platform::CookieStore::sharedCookieStorage("Cookies");
    // The value is a marker that the test looks for in the keys afterwards. This cookie has an
    // expiry date and the next has none, which covers both cases of the entry's date.
    ASSERT_TRUE(store.setCookie({.name = "sid", .value = "SECRET", .domain = ".a.example", .path = "/",
                                 .expiresDate = at(1700000000)}));
    ASSERT_TRUE(store.setCookie({.name = "pref,x", .value = "SECRET", .domain = "b.example", .path = "/p"}));
  }
};

TEST_F(SafariReaderTest, EverySourceGivesItsKindNodeAndTheOthersAreEmpty) {
  buildSafari();
  // Comes after the last fixture is written and before the reader runs, so that the reader is held
  // to leaving the stores as they are.
  freezeFixtures();
  ProgressLog log;
  const auto tree = PrivacyFolderInfo::getSafariInfoList(log.callback());
  expectBundleImages(tree);
  // The log is compared after the main queue has run; a report still waiting there would be
  // missing from it.
  platform::dispatch::drainMain();
  const fs::path safari = safariFolder();
  // There is one report for each source, not for each kind: Downloads.plist feeds two kinds but
  // appears once. The tracker is read before the downloads although its kind stands later in the
  // tree.
  EXPECT_EQ(*log.texts, (std::vector<std::string>{(safari / "History.db").string(),
                                                  (safari / "LocalStorage/StorageTracker.db").string(),
                                                  (safari / "Downloads.plist").string(), "Safari Cookies"}));
  // The literal list above and the one worked out from the reader's table must agree, so a change
  // to the table shows up here.
  EXPECT_EQ(*log.texts, reportsWhenAllThere(privacy::reader::safariKinds()));
  expectFiledAsTable(tree, privacy::reader::safariKinds());

  const std::pair<Kind, int64_t> order[] = {{Kind::Visit, 0}, {Kind::Download, 1}, {Kind::DownloadFile, 2},
                                            {Kind::Cookie, 3}, {Kind::LocalStore, 4}, {Kind::Auto, 5},
                                            {Kind::KeyWord, 6}, {Kind::Login, 7}};
  // With the size fixed at eight, the loop below leaves no kind of the tree unchecked.
  ASSERT_EQ(tree.size(), 8u);
  for (const auto& [kind, findex] : order) EXPECT_EQ(node(tree, kind)->findex, findex);

  // Visits: newest first, keyed by the visit; times count from 2001-01-01 00:00 UTC.
  const auto& visits = node(tree, Kind::Visit)->children;
  EXPECT_EQ(keys(visits), (std::vector<std::string>{"6", "5"}));
  EXPECT_DOUBLE_EQ(seconds(visits[1]->date), 978307200);
  // Visit 6 lies 600000000 seconds after the start of 2001: 978307200 + 600000000 = 1578307200 in
  // Unix time.
  EXPECT_DOUBLE_EQ(seconds(visits[0]->date), 1578307200);

  const auto downloads = node(tree, Kind::Download);
  EXPECT_EQ(keys(downloads->children), (std::vector<std::string>{"ID-1", "ID-3", "ID-4"}));
  // ID-3 is the second child but the third element of the array, after ID-1 at 0 and the string at
  // 1, hence 2.
  EXPECT_EQ(downloads->children[1]->findex, 2);  // the list's own positions
  EXPECT_EQ(downloads->size, 3 * 512);
  EXPECT_DOUBLE_EQ(seconds(downloads->children[0]->date), 1600000000);
  EXPECT_EQ(downloads->children[1]->date, privacy::noDate());
  const auto files = node(tree, Kind::DownloadFile);
  // Of the three downloads just ID-1 has a file to remove: gone.bin does not exist and empty.bin
  // holds no bytes.
  ASSERT_EQ(files->children.size(), 1u);
  EXPECT_EQ(files->children[0]->name, "~/Downloads/s.bin");
  // The name keeps the "~" as the plist has it, while the URL carries the expanded path.
  EXPECT_EQ(files->children[0]->url, platform::Url::fileURLWithPath((home() / "Downloads/s.bin").string()));
  // The file entry carries its download's identifier, which links it to the record in the list.
  EXPECT_EQ(files->children[0]->dbNumber, "ID-1");
  EXPECT_EQ(files->size, 900);

  // Cookies: keyed by domain, name and path; never their values.
  const auto& cookies = node(tree, Kind::Cookie)->children;
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(names(cookies), (std::vector<std::string>{".a.example", "b.example"}));
  // The comma in the name must survive the round trip: three parts come back, not four.
  EXPECT_EQ(privacy::keyParts(cookies[1]->dbNumber), (std::vector<std::string>{"b.example", "pref,x", "/p"}));
  EXPECT_DOUBLE_EQ(seconds(cookies[0]->date), 1700000000);
  EXPECT_EQ(cookies[1]->date, privacy::noDate());
  for (const auto& c : cookies) EXPECT_EQ(c->dbNumber.find("SECRET"), std::string::npos);

  // Local storage: only the rows whose file is there.
  const auto storage = node(tree, Kind::LocalStore);
  // The row naming a folder is dropped along with the one whose path is missing.
  ASSERT_EQ(storage->children.size(), 1u);
  EXPECT_EQ(storage->children[0]->name, (safariFolder() / "LocalStorage/https_a.example_0.localstorage").string());
  EXPECT_EQ(storage->size, 400);

  // Safari has no source for these kinds here, yet they get empty nodes, unlike a kind whose
  // source is missing, which gets none.
  for (Kind kind : {Kind::Auto, Kind::KeyWord, Kind::Login}) {
    EXPECT_TRUE(node(tree, kind)->children.empty());
    EXPECT_EQ(node(tree, kind)->size, 0);
  }
}

TEST_F(SafariReaderTest, WithoutSafariOnlyTheCookieStoreIsRead) {
  freezeFixtures();
  ProgressLog log;
  const auto tree = PrivacyFolderInfo::getSafariInfoList(log.callback());
  platform::dispatch::drainMain();
  EXPECT_EQ(*log.texts, (std::vector<std::string>{"Safari Cookies"}));
  // The Cookie node is there although no cookie was stored, because a store without a file reads
  // as empty and not as failed.
  EXPECT_EQ(kindsOf(tree), (std::vector<Kind>{Kind::KeyWord, Kind::Cookie, Kind::Login, Kind::Auto}));
  EXPECT_EQ(node(tree, Kind::Cookie)->findex, 0);
  // The numbering closes up over the absent kinds: Cookie, Auto, KeyWord and Login keep their
  // order, so Login moves from 7 to 3.
  EXPECT_EQ(node(tree, Kind::Login)->findex, 3);
  expectFiledAsTable(tree, privacy::reader::safariKinds());
  for (const auto& [kind, n] : tree) EXPECT_TRUE(n->children.empty());
}

TEST_F(SafariReaderTest, UnreadableSourcesGiveNoNode) {
  buildSafari();
  // Opening the stream truncates the database, leaving 2048 bytes that are no SQLite file.
  std::ofstream(safariFolder() / "History.db") << std::string(2048, 'H');
  // Removing this one source costs two kinds, Download and DownloadFile.
  fs::remove(safariFolder() / "Downloads.plist");
  std::ofstream(platform::CookieStore::sharedCookieStorage("Cookies").filePath()) << "<plist>cut";
  freezeFixtures();
  // A null progress callback has to be accepted.
  const auto tree = PrivacyFolderInfo::getSafariInfoList(nullptr);
  // A cookie store that fails to parse gives no Cookie node, where one without a file gives an
  // empty node. LocalStore has its own database and survives, moving from findex 4 to 0.
  EXPECT_EQ(kindsOf(tree), (std::vector<Kind>{Kind::KeyWord, Kind::Login, Kind::Auto, Kind::LocalStore}));
  EXPECT_EQ(node(tree, Kind::LocalStore)->findex, 0);
  expectFiledAsTable(tree, privacy::reader::safariKinds());
}

TEST_F(SafariReaderTest, CookieStoreKeepsOneCookiePerDomainNameAndPathPrivately) {
  auto store = platform::CookieStore::sharedCookieStorage("Cookies");
  // The store must lie below the test's home, or the writes that follow would land elsewhere.
  EXPECT_TRUE(fs::path(store.filePath()).string().starts_with(home().string()));
  ASSERT_TRUE(store.cookies().has_value());
  EXPECT_TRUE(store.cookies()->empty());  // no file yet: no cookies

  // The two cookies share name and domain and differ in path, so they must be kept apart.
  platform::HTTPCookie a{.name = "a", .value = "1", .domain = "x.example", .path = "/", .isSecure = true};
  platform::HTTPCookie b{.name = "a", .value = "2", .domain = "x.example", .path = "/sub"};
  ASSERT_TRUE(store.setCookie(a));
  ASSERT_TRUE(store.setCookie(b));
  a.value = "changed";
  ASSERT_TRUE(store.setCookie(a));  // same cookie: replaced in place
  // The order matters: removing and appending the changed cookie would give b, a.
  EXPECT_EQ(*store.cookies(), (std::vector<platform::HTTPCookie>{a, b}));

  struct stat st{};
  ASSERT_EQ(::stat(store.filePath().c_str(), &st), 0);
  // Read and write for the owner and nothing for others, checked after a replacement so that
  // rewriting must keep it too.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The store's file is alone in its folder, so three writes have left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(store.filePath()).parent_path()), {}), 1);

  EXPECT_TRUE(store.deleteCookie(b));
  // A second delete finds no match and reports false; the cookie with the same name at "/" is
  // untouched.
  EXPECT_FALSE(store.deleteCookie(b));
  EXPECT_EQ(*store.cookies(), (std::vector<platform::HTTPCookie>{a}));

  std::ofstream(store.filePath()) << "damaged";
  // A damaged file gives no value at all, unlike a file that does not exist yet, which gives an
  // empty list.
  EXPECT_FALSE(store.cookies().has_value());
  EXPECT_FALSE(store.setCookie(b));  // a damaged store is not overwritten
}

}  // namespace
