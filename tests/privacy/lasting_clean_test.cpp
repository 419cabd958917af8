// Cleans that last: what the user removed stays gone when the browser starts
// again, because everything the browser would bring it back from goes too,
// and every checked entry that is gone afterwards is credited once, however
// it went.
#include <gtest/gtest.h>
#include <leveldb/db.h>

#include <fstream>
#include <functional>
#include <memory>

#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;
using Strings = std::vector<std::string>;

// The store opens as its browser opens it: whole, and every declared foreign key holds.
void expectBrowserCanOpen(const fs::path& store) {
  EXPECT_EQ(integrity(store), "ok") << store;
  EXPECT_EQ(column(store, "pragma foreign_key_check;"), Strings{}) << store;
}

void putKeys(const fs::path& folder, const Strings& keys) {
  auto db = openLevelDB(folder, /*create=*/true);
  for (const auto& key : keys) ASSERT_TRUE(db->Put(leveldb::WriteOptions(), key, "record of " + key).ok());
}

class ChromeLastingCleanTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    buildChrome();
    // Download 1 came through a redirect and was fetched in two slices.
    execute(history(),
            "insert into downloads_url_chains values (1, 0, 'https://a.example/get'), (1, 1, 'https://cdn.example/one'),"
            " (3, 0, 'https://a.example/two');"
            "insert into downloads_slices values (1, 0, 500, 1), (1, 500, 500, 1), (3, 0, 2000, 1);");
    publish(kChrome);
  }
  // A new home and catalogue for the next case of a table.
  void fresh() {
    CleanerTest::TearDown();
    for (const auto& entry : fs::directory_iterator(home())) fs::remove_all(entry.path());
    SetUp();
  }
  fs::path history() const { return chromeProfile() / "History"; }
  fs::path records() const { return chromeProfile() / "shared_proto_db"; }
};

TEST_F(ChromeLastingCleanTest, ADownloadGoesWithItsChainSlicesAndRecord) {
  struct Case {
    const char* name;
    Strings keys;     // the download database; none: there is none
    Strings keysAfter;
  };
  const Strings others{"37_DEFAULT_1001", "39_config"};
  const std::vector<Case> cases{
      {"no database", {}, {}},
      {"records", {"21_download,guid1", "21_download,guid3", "37_DEFAULT_1001", "39_config"},
       {"21_download,guid3", "37_DEFAULT_1001", "39_config"}},
      {"guid in capitals", {"21_download,GUID1", "37_DEFAULT_1001", "39_config"}, others},
      {"another kind number", {"22_download,guid1", "37_DEFAULT_1001", "39_config"}, others},
      {"no record of it", others, others},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    if (!c.keys.empty()) putKeys(records(), c.keys);
    checkEntry(kChrome, Kind::Download, "1");

    const auto result = PrivacyService::cleanChrome(kChrome);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 512, .count = 1}));
    EXPECT_EQ(column(history(), "select id from downloads order by id"), (Strings{"2", "3"}));
    EXPECT_EQ(column(history(), "select distinct id from downloads_url_chains"), (Strings{"3"}));
    EXPECT_EQ(column(history(), "select distinct download_id from downloads_slices"), (Strings{"3"}));
    expectBrowserCanOpen(history());
    if (!c.keys.empty()) {
      EXPECT_EQ(keysOf(records()), c.keysAfter);
    }
    EXPECT_FALSE(fs::exists(records()) && c.keys.empty());
  }
}

TEST_F(ChromeLastingCleanTest, ADownloadDatabaseThatCannotBeEditedKeepsTheDownload) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<leveldb::DB>(const fs::path&)> make;  // what is at the database's place
    Strings keysAfter;                                                   // none: no database to read
  };
  const Strings keys{"21_download,guid1", "37_DEFAULT_1001"};
  const std::vector<Case> cases{
      {"held by the browser", [&](const fs::path& at) {
         putKeys(at, keys);
         return openLevelDB(at, false);
       }, keys},
      {"a key of another form names it", [](const fs::path& at) {
         putKeys(at, {"21_download_v2,guid1", "37_DEFAULT_1001"});
         return std::unique_ptr<leveldb::DB>();
       }, {"21_download_v2,guid1", "37_DEFAULT_1001"}},
      {"damaged", [](const fs::path& at) {
         fs::create_directories(at);
         std::ofstream(at / "CURRENT") << "MANIFEST-000009\n";
         return std::unique_ptr<leveldb::DB>();
       }, {}},
      {"a file", [](const fs::path& at) {
         std::ofstream(at) << "not a database";
         return std::unique_ptr<leveldb::DB>();
       }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    auto browser = c.make(records());
    checkKind(kChrome, Kind::Download);
    checkEntry(kChrome, Kind::Visit, "10");

    const auto result = PrivacyService::cleanChrome(kChrome);
    ASSERT_TRUE(result);
    // The visit goes; every download stays, listed and checked.
    EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 512, .count = 1, .failed = 3}));
    browser.reset();
    EXPECT_EQ(column(history(), "select count(*) from downloads"), (Strings{"3"}));
    EXPECT_EQ(column(history(), "select count(*) from downloads_url_chains"), (Strings{"3"}));
    EXPECT_EQ(column(history(), "select count(*) from visits"), (Strings{"2"}));
    EXPECT_EQ(kindNode(kChrome, Kind::Download)->children.size(), 3u);
    EXPECT_EQ(kindNode(kChrome, Kind::Download)->checked, 1);
    if (!c.keysAfter.empty()) {
      EXPECT_EQ(keysOf(records()), c.keysAfter);
    }
  }
}

TEST_F(ChromeLastingCleanTest, RemovedAddressesLeaveTheVisitedLinksAndConsequencesAreCredited) {
  execute(history(),
          "insert into visited_links(link_url_id, top_level_url, frame_url, visit_count) values"
          " (3, 'https://a.example/', 'https://a.example/', 1), (1, 'https://b.example/', 'https://b.example/', 2);");
  // Visit 12 is page 3's only one: page 3 goes, and its search term "dogs" with it.
  checkEntry(kChrome, Kind::Visit, "12");
  checkEntry(kChrome, Kind::KeyWord, "3");

  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 2 * 512, .count = 2}));
  EXPECT_EQ(column(history(), "select link_url_id from visited_links"), (Strings{"1"}));
  EXPECT_EQ(column(history(), "select term from keyword_search_terms"), (Strings{"cats"}));
  expectBrowserCanOpen(history());
}

class FirefoxLastingCleanTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    buildFirefox();
  }
  // A new home and catalogue for the next case of a table.
  void fresh() {
    CleanerTest::TearDown();
    for (const auto& entry : fs::directory_iterator(home())) fs::remove_all(entry.path());
    SetUp();
  }
  fs::path places() const { return firefoxProfile() / "places.sqlite"; }
};

// Download 20 is saved at place 1 with its state (annotation 21); place 1 has
// two ordinary visits. Each case changes what else the place has.
TEST_F(FirefoxLastingCleanTest, ADownloadGoesAsFirefoxRemovesItFromItsHistory) {
  struct Case {
    const char* name;
    std::string setup;
    Strings placesAfter;
    Strings visitsAfter;
  };
  const std::vector<Case> cases{
      {"only the download keeps the place",
       "delete from moz_historyvisits where place_id = 1;"
       "insert into moz_historyvisits(id, place_id, visit_date, visit_type) values (105, 1, 90000000, 7);",
       {"2", "3"}, {"102"}},
      {"an ordinary visit keeps it",
       "insert into moz_historyvisits(id, place_id, visit_date, visit_type) values (105, 1, 99000000, 7);",
       {"1", "2", "3"}, {"100", "101", "102"}},
      {"a bookmark keeps it",
       "delete from moz_historyvisits where place_id = 1;"
       "insert into moz_historyvisits(id, place_id, visit_date, visit_type) values (105, 1, 90000000, 7);"
       "update moz_places set foreign_count = 1 where id = 1;"
       "insert into moz_bookmarks(id, type, fk, parent, position, title, guid) values (1, 1, 1, 0, 0, 'A', 'bm01');",
       {"1", "2", "3"}, {"102"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    execute(places(), "update moz_historyvisits set visit_type = 1;" + c.setup);
    publish(kFirefox);
    checkEntry(kFirefox, Kind::Download, "20");

    const auto result = PrivacyService::cleanFirefox(kFirefox);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 512, .count = 1}));
    EXPECT_EQ(column(places(), "select id from moz_annos order by id"), (Strings{"22", "23"}));
    EXPECT_EQ(column(places(), "select id from moz_places order by id"), c.placesAfter);
    EXPECT_EQ(column(places(), "select id from moz_historyvisits order by id"), c.visitsAfter);
    // A place that stays counts only the visits that stay.
    EXPECT_EQ(column(places(), "select count(*) from moz_places where id = 1 and visit_count !="
                               " (select count(*) from moz_historyvisits where place_id = 1)"),
              (Strings{"0"}));
    expectBrowserCanOpen(places());
  }
}

// Keyword 30 is on place 3, which has no visit; Firefox counts the keyword in
// the place's foreign_count.
TEST_F(FirefoxLastingCleanTest, AKeywordLowersItsPlacesCountAndThePlaceGoesWhenNothingKeepsIt) {
  struct Case {
    const char* name;
    std::string setup;
    Strings placeAfter;  // place 3's foreign_count, none when it went
  };
  const std::vector<Case> cases{
      {"nothing else", "update moz_places set foreign_count = 1 where id = 3;", {}},
      {"a visit", "update moz_places set foreign_count = 1 where id = 3;"
                  "insert into moz_historyvisits(id, place_id, visit_date, visit_type) values (106, 3, 91000000, 1);",
       {"0"}},
      {"a bookmark", "update moz_places set foreign_count = 2 where id = 3;"
                     "insert into moz_bookmarks(id, type, fk, parent, position, title, guid) values"
                     " (1, 1, 3, 0, 0, 'K', 'bm03');",
       {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    execute(places(), c.setup);
    publish(kFirefox);
    checkEntry(kFirefox, Kind::KeyWord, "30");

    const auto result = PrivacyService::cleanFirefox(kFirefox);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 512, .count = 1}));
    EXPECT_EQ(column(places(), "select id from moz_keywords"), (Strings{"31"}));
    EXPECT_EQ(column(places(), "select foreign_count from moz_places where id = 3"), c.placeAfter);
    expectBrowserCanOpen(places());
  }
}

TEST_F(FirefoxLastingCleanTest, EntriesRemovedAsAConsequenceAreCreditedOnce) {
  publish(kFirefox);
  // Place 1 loses both its visits and goes, and its download with it.
  checkEntry(kFirefox, Kind::Visit, "100");
  checkEntry(kFirefox, Kind::Visit, "101");
  checkEntry(kFirefox, Kind::Download, "20");

  const auto result = PrivacyService::cleanFirefox(kFirefox);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 3 * 512, .count = 3}));
  EXPECT_EQ(column(places(), "select id from moz_places order by id"), (Strings{"2", "3"}));
  EXPECT_EQ(column(places(), "select id from moz_annos order by id"), (Strings{"22", "23"}));
  expectBrowserCanOpen(places());
}

}  // namespace
