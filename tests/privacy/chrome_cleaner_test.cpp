// Google Chrome's checked traces removed from stores with its real layouts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "privacy/privacy_service.h"
#include "privacy/sqlite_handle.h"
#include "privacy/trace_key.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;
using Strings = std::vector<std::string>;

// Each test starts with freshly built Chrome stores and their published tree, and may then alter
// either side before it cleans.
class ChromeCleanerTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    buildChrome();
    publish(kChrome);
  }

  fs::path history() const { return chromeProfile() / "History"; }
  fs::path storage() const { return chromeProfile() / "Local Storage"; }

  // Checks that the deletions left each database structurally whole, including stores the test did
  // not touch.
  void expectStoresWhole() {
    for (const char* store : {"History", "Cookies", "Login Data", "Web Data"})
      EXPECT_EQ(integrity(chromeProfile() / store), "ok") << store;
  }
};

// One or more entries of each of eight kinds are checked, so this covers table rows, a downloaded
// file and local-storage files in a single clean.
TEST_F(ChromeCleanerTest, CheckedEntriesLeaveTheirStoresAndTheTree) {
  checkEntry(kChrome, Kind::Visit, "11");
  checkEntry(kChrome, Kind::Download, "1");
  checkEntry(kChrome, Kind::KeyWord, "3");  // "dogs", found by its page's url id
  checkEntry(kChrome, Kind::Cookie, "2");
  // This user name and the autofill value below contain commas, so a key split at bare commas
  // would not find its row.
  checkEntry(kChrome, Kind::Login, privacy::compositeKey({"https://a.example/login", "https://a.example/", "o,brien"}));
  checkEntry(kChrome, Kind::Auto, privacy::compositeKey({"email", "a,b@example.com"}));
  checkEntry(kChrome, Kind::DownloadFile, (home() / "Downloads/chrome one.bin").string());
  checkEntry(kChrome, Kind::LocalStore, "https_a.example_0.localstorage");
  checkEntry(kChrome, Kind::LocalStore, "https_b.example_0.localstorage");  // no companion: counts as removed
  // Taken before the clean, which lowers it, for the comparison at the end.
  const int64_t sizeBefore = category(kChrome).size;
  // A note on the removed login cascades with it, as the store declares.
  execute(chromeProfile() / "Login Data",
          "insert into password_notes(parent_id, key, value, date_created) select id, 'note', x'00', 0 from logins"
          " where username_value = 'o,brien';");

  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  // Six table rows at 512 bytes make 3072; the download adds 1000 and the two local-storage
  // entries 500, in total 4572. The count is the nine checked entries: the journal that goes with
  // one of them is not counted.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 6 * 512 + 1000 + 300 + 200, .count = 9, .failed = 0}));

  EXPECT_EQ(column(history(), "select id from visits order by id"), (Strings{"10", "12"}));
  EXPECT_EQ(column(history(), "select id from downloads order by id"), (Strings{"2", "3"}));
  EXPECT_EQ(column(history(), "select term from keyword_search_terms"), (Strings{"cats"}));
  EXPECT_EQ(column(chromeProfile() / "Cookies", "select host_key from cookies order by rowid"),
            (Strings{"a.example", "c.example"}));
  EXPECT_EQ(column(chromeProfile() / "Login Data", "select username_value from logins"), (Strings{"ann"}));
  // SQLite by default leaves foreign keys unenforced on a new connection, so an empty table shows
  // that the cleaner's connection has them switched on.
  EXPECT_EQ(column(chromeProfile() / "Login Data", "select count(*) from password_notes"), (Strings{"0"}));
  EXPECT_EQ(column(chromeProfile() / "Web Data", "select name from autofill"), (Strings{"city"}));
  expectStoresWhole();
  EXPECT_FALSE(fs::exists(home() / "Downloads/chrome one.bin"));
  EXPECT_TRUE(fs::exists(home() / "Downloads/chrome two.bin"));
  EXPECT_FALSE(fs::exists(storage() / "https_a.example_0.localstorage"));
  EXPECT_FALSE(fs::exists(storage() / "https_a.example_0.localstorage-journal"));
  EXPECT_FALSE(fs::exists(storage() / "https_b.example_0.localstorage"));
  // The unchecked leveldb folder in the same place keeps its contents.
  EXPECT_TRUE(fs::exists(storage() / "leveldb/000003.log"));

  // The tree keeps the rest, renumbered, with sizes and checked states in step.
  const auto visits = kindNode(kChrome, Kind::Visit);
  EXPECT_EQ(keys(visits->children), (Strings{"10", "12"}));
  // Visit 12 moves up to position 1 once visit 11 has left, and its index must follow.
  EXPECT_EQ(visits->children[1]->findex, 1);
  // Two visits remain, at 512 bytes each.
  EXPECT_EQ(visits->size, 1024);
  // The mark is 0 with nothing below it checked, 1 with everything checked and -1 with a part
  // checked.
  EXPECT_EQ(visits->checked, 0);
  EXPECT_EQ(names(kindNode(kChrome, Kind::LocalStore)->children), (Strings{"leveldb"}));
  EXPECT_EQ(kindNode(kChrome, Kind::DownloadFile)->size, 2000);
  EXPECT_EQ(category(kChrome).state, 0);
  // The category loses exactly the bytes the clean credited.
  EXPECT_EQ(category(kChrome).size, sizeBefore - result->bytes);

  // Nothing newly checked: a second clean does nothing.
  EXPECT_EQ(PrivacyService::cleanChrome(kChrome), PrivacyService::CleanResult{});
}

// The tree lists visits 10, 11 and 12 while the table now holds 10, 11 and 13. Cleaning the whole
// kind empties the table, 13 included, but credits just the two visits that were both listed and
// still there.
TEST_F(ChromeCleanerTest, WholeKindsEmptyTheirTablesButCreditOnlyWhatWasThere) {
  // After the scan the browser expired visit 12 and added visit 13.
  execute(history(), "delete from visits where id = 12; insert into visits(id, url, visit_time) values (13, 1, 0);");
  fs::remove(home() / "Downloads/chrome two.bin");  // the user deleted it
  for (Kind kind : {Kind::Visit, Kind::Cookie, Kind::DownloadFile, Kind::LocalStore}) checkKind(kChrome, kind);
  // The leveldb folder shows, and is credited, the 50 + 16 bytes of its files.
  EXPECT_EQ(kindNode(kChrome, Kind::LocalStore)->children[entryAt(kChrome, Kind::LocalStore, "leveldb")]->size, 66);

  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  // Two visits and three cookies make 2560 bytes, the one download still present 1000, local
  // storage 500 and leveldb 66: 4126 in total, for 9 entries. The download already gone is neither
  // credited nor counted as failed.
  EXPECT_EQ(*result,
            (PrivacyService::CleanResult{.bytes = 2 * 512 + 3 * 512 + 1000 + 300 + 200 + 66, .count = 2 + 3 + 1 + 3}));
  EXPECT_EQ(column(history(), "select count(*) from visits"), (Strings{"0"}));
  EXPECT_EQ(column(chromeProfile() / "Cookies", "select count(*) from cookies"), (Strings{"0"}));
  EXPECT_EQ(column(history(), "select count(*) from downloads"), (Strings{"3"}));  // records are another kind
  expectStoresWhole();
  // The files go but the folder stays: is_empty would throw if it were missing.
  EXPECT_TRUE(fs::is_empty(storage()));

  // Entries that earned no credit leave the tree too, here visit 12 and the download the user had
  // deleted.
  for (Kind kind : {Kind::Visit, Kind::Cookie, Kind::DownloadFile, Kind::LocalStore}) {
    const auto n = kindNode(kChrome, kind);
    EXPECT_TRUE(n->children.empty()) << n->name;
    EXPECT_EQ(n->size, 0) << n->name;
    EXPECT_EQ(n->checked, 0) << n->name;
  }
  EXPECT_EQ(category(kChrome).state, 0);
}

// Keys are replaced after the entries are checked. Read as SQL, "1 or 1=1" would match each visit
// and "1; delete from downloads" would empty a table; here each must count as one failure and
// leave its row alone.
TEST_F(ChromeCleanerTest, AKeyThatIsNotOneRemovesNothing) {
  const struct {
    Kind kind;
    std::string key;
    std::string forged;
  } cases[] = {
      {Kind::Visit, "10", "1 or 1=1"},
      {Kind::Download, "1", "1; delete from downloads"},
      {Kind::Cookie, "1", "rowid"},
      {Kind::Login, privacy::compositeKey({"https://a.example/login", "https://a.example/", "ann"}),
       "https://a.example/login' or '1'='1"},
  };
  for (const auto& c : cases) {
    // Looked up before the replacement below, since entryAt searches by the key that is about to
    // change.
    const size_t at = entryAt(kChrome, c.kind, c.key);
    checkEntry(kChrome, c.kind, c.key);
    kindNode(kChrome, c.kind)->children[at]->dbNumber = c.forged;
  }
  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  // One failure for each of the four entries, with no bytes and no count.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.failed = 4}));
  EXPECT_EQ(column(history(), "select count(*) from visits"), (Strings{"3"}));
  EXPECT_EQ(column(history(), "select count(*) from downloads"), (Strings{"3"}));
  EXPECT_EQ(column(chromeProfile() / "Cookies", "select count(*) from cookies"), (Strings{"3"}));
  EXPECT_EQ(column(chromeProfile() / "Login Data", "select count(*) from logins"), (Strings{"2"}));
  for (const auto& c : cases) {
    const auto n = kindNode(kChrome, c.kind);
    EXPECT_EQ(n->checked, -1) << n->name;  // still listed and checked
    // A failed entry keeps its place and its check, and is found under the replaced key.
    EXPECT_EQ(n->children[entryAt(kChrome, c.kind, c.forged)]->checked, 1);
  }
  EXPECT_EQ(category(kChrome).state, -1);
}

// Visits and downloads share the History file, while cookies have their own. Locking History must
// fail the first two and leave the cookie to be removed.
TEST_F(ChromeCleanerTest, AStoreTheBrowserHoldsFailsCleanlyAndCreditsNothing) {
  checkEntry(kChrome, Kind::Visit, "10");
  checkKind(kChrome, Kind::Download);
  checkEntry(kChrome, Kind::Cookie, "1");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(history().c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle browser(raw);
  // An exclusive transaction keeps other connections from writing to History until the rollback.
  ASSERT_EQ(sqlite3_exec(browser.get(), "begin exclusive;", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  // The cookie gives 512 bytes and a count of 1. The one checked visit and the three downloads of
  // the whole kind make 4 failures.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 512, .count = 1, .failed = 1 + 3}));
  sqlite3_exec(browser.get(), "rollback;", nullptr, nullptr, nullptr);
  // The lock is released and the connection closed before the store is read again below.
  browser.reset();

  EXPECT_EQ(column(history(), "select count(*) from visits"), (Strings{"3"}));
  EXPECT_EQ(column(history(), "select count(*) from downloads"), (Strings{"3"}));
  EXPECT_EQ(column(chromeProfile() / "Cookies", "select count(*) from cookies"), (Strings{"2"}));
  expectStoresWhole();
  const auto downloads = kindNode(kChrome, Kind::Download);
  EXPECT_EQ(downloads->children.size(), 3u);
  // A whole kind that fails stays fully checked with its three entries and 1536 bytes, so the user
  // can try again.
  EXPECT_EQ(downloads->checked, 1);
  EXPECT_EQ(downloads->size, 3 * 512);
  EXPECT_EQ(kindNode(kChrome, Kind::Visit)->checked, -1);
}

TEST_F(ChromeCleanerTest, FilesAreRemovedOnlyWhenTheyAreWhatTheirKindSays) {
  const fs::path one = home() / "Downloads/chrome one.bin";
  const fs::path two = home() / "Downloads/chrome two.bin";
  // Since the scan the first download became a folder and the second a link.
  fs::remove(one);
  // With something inside, the folder would be a real loss if it were removed as a file.
  fs::create_directories(one / "inside");
  const fs::path elsewhere = home() / "elsewhere.bin";
  std::ofstream(elsewhere) << "keep";
  fs::remove(two);
  fs::create_symlink(elsewhere, two);
  checkKind(kChrome, Kind::DownloadFile);

  // Local-storage entries pointing out of the folder, or at the folder itself.
  const auto storageNode = kindNode(kChrome, Kind::LocalStore);
  // The three addresses test the bounds of the folder: a file elsewhere, a path that starts inside
  // but climbs out through "..", and the folder itself with a trailing slash.
  storageNode->children[entryAt(kChrome, Kind::LocalStore, "https_a.example_0.localstorage")]->url =
      platform::Url::fileURLWithPath(elsewhere.string());
  storageNode->children[entryAt(kChrome, Kind::LocalStore, "https_b.example_0.localstorage")]->url =
      platform::Url::fileURLWithPath((storage() / "../History").string());
  storageNode->children[entryAt(kChrome, Kind::LocalStore, "leveldb")]->url =
      platform::Url::fileURLWithPath(storage().string() + "/");
  checkKind(kChrome, Kind::LocalStore);

  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  // The link is removed as the second download and credited with the 2000 bytes listed for it, not
  // with its target's 4. The folder and the three local-storage entries make 4 failures.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 2000, .count = 1, .failed = 1 + 3}));
  EXPECT_TRUE(fs::is_directory(one / "inside"));
  // symlink_status looks at the link itself, where a plain exists() would follow it to its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(two)));  // the link itself went
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_TRUE(fs::exists(history()));
  EXPECT_TRUE(fs::exists(storage() / "leveldb/000003.log"));
  // What failed is still listed: the download that became a folder, and below it the three
  // local-storage entries.
  EXPECT_EQ(kindNode(kChrome, Kind::DownloadFile)->children.size(), 1u);
  EXPECT_EQ(kindNode(kChrome, Kind::LocalStore)->children.size(), 3u);
}

TEST_F(ChromeCleanerTest, NothingCheckedChangesNothing) {
  // A total that does not match the entries: if a clean with nothing checked recomputed the sizes,
  // 1234 would not survive.
  category(kChrome).size = 1234;
  freezeFixtures();
  // The result is present but zero, which differs from an absent one.
  EXPECT_EQ(PrivacyService::cleanChrome(kChrome), PrivacyService::CleanResult{});
  EXPECT_EQ(category(kChrome).size, 1234);
  EXPECT_EQ(kindNode(kChrome, Kind::Visit)->children.size(), 3u);
}

}  // namespace
