// A history clean does what the browser does when its user removes those
// visits: addresses left without a visit go, with what hangs off them, and
// leave no readable trace in the store file; the others are brought in step.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;
using Strings = std::vector<std::string>;

// How often `text` occurs in the bytes of the store and of any log beside it.
int occurrences(const fs::path& store, const std::string& text) {
  int count = 0;
  for (const std::string suffix : {"", "-wal", "-journal"}) {
    std::ifstream in(store.string() + suffix, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++count;
  }
  return count;
}

// The store opens as its browser opens it: whole, and every declared foreign key holds.
void expectBrowserCanOpen(const fs::path& store) {
  EXPECT_EQ(integrity(store), "ok") << store;
  EXPECT_EQ(column(store, "pragma foreign_key_check;"), Strings{}) << store;
}

class HistoryCleanTest : public CleanerTest {};

TEST_F(HistoryCleanTest, ChromeDropsAddressesLeftWithoutAVisitAndRecountsTheOthers) {
  buildChrome();
  const fs::path history = chromeProfile() / "History";
  // Page 1 has visits 10 (a link), 11 (typed) and 13 (a reload); page 3 only
  // visit 12, with its search term, segment, usage, source and annotation.
  execute(history,
          "update visits set transition = 1 where id = 11;"
          "insert into visits(id, url, visit_time, transition) values (13, 1, 13300000005000000, 8);"
          "update urls set visit_count = 3, last_visit_time = 13300000005000000 where id = 1;"
          "update urls set visit_count = 1, last_visit_time = 13300000002000000 where id = 3;"
          "insert into segments values (7, 'https://b.example/', 3);"
          "insert into segment_usage values (70, 7, 13300000000000000, 1);"
          "insert into visit_source values (12, 1);"
          "insert into content_annotations(visit_id, annotation_flags, search_normalized_url, has_url_keyed_image)"
          " values (12, 0, 'https://b.example/', 0);");
  ASSERT_GT(occurrences(history, "b.example"), 0);
  publish(kChrome);
  checkEntry(kChrome, Kind::Visit, "11");
  checkEntry(kChrome, Kind::Visit, "12");

  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 2 * 512, .count = 2}));

  EXPECT_EQ(column(history, "select id from urls order by id"), (Strings{"1", "2"}));
  // Page 1 keeps visits 10 and 13; the reload is no new visit.
  EXPECT_EQ(column(history, "select visit_count || ' ' || last_visit_time from urls where id = 1"),
            (Strings{"1 13300000005000000"}));
  EXPECT_EQ(column(history, "select term from keyword_search_terms"), (Strings{"cats"}));
  for (const char* table : {"segments", "segment_usage", "visit_source", "content_annotations"})
    EXPECT_EQ(column(history, std::string("select count(*) from ") + table), (Strings{"0"})) << table;
  EXPECT_EQ(occurrences(history, "b.example"), 0);
  expectBrowserCanOpen(history);
}

TEST_F(HistoryCleanTest, FirefoxKeepsBookmarkedPlacesAndDropsTheRestWithWhatHangsOffThem) {
  buildFirefox();
  const fs::path places = firefoxProfile() / "places.sqlite";
  execute(places,
          "update moz_historyvisits set visit_type = 1;"
          "update moz_places set visit_count = 2 where id = 1;"
          "insert into moz_origins(id, prefix, host, frecency) values (1, 'https://', 'a.example', 1),"
          " (2, 'https://', 'gone.example', 1);"
          "update moz_places set origin_id = 1 where id = 1;"
          "insert into moz_places(id, url, title, visit_count, last_visit_date, origin_id) values"
          " (4, 'https://gone.example/page', 'Gone', 1, 97000000, 2);"
          "insert into moz_places(id, url, title, visit_count, last_visit_date, foreign_count) values"
          " (5, 'https://marked.example/', 'Marked', 1, 98000000, 1);"
          "insert into moz_bookmarks(id, type, fk, parent, position, title, guid) values"
          " (1, 1, 5, 0, 0, 'Marked', 'bookmark0001');"
          "insert into moz_historyvisits(id, place_id, visit_date, visit_type) values (103, 4, 97000000, 1),"
          " (104, 5, 98000000, 1);"
          "insert into moz_historyvisits_extra values (103, '{}');"
          "insert into moz_places_extra values (4, '{}');"
          "insert into moz_places_metadata(id, place_id, created_at) values (1, 4, 1);"
          "insert into moz_inputhistory values (4, 'gone', 1);"
          "insert into moz_annos(id, place_id, anno_attribute_id, content) values (24, 4, 3, 'a note');");
  leaveEmptyLog(places);  // as Firefox leaves it after a clean exit
  ASSERT_GT(occurrences(places, "gone.example"), 0);
  publish(kFirefox);
  for (const char* visit : {"100", "103", "104"}) checkEntry(kFirefox, Kind::Visit, visit);

  const auto result = PrivacyService::cleanFirefox(kFirefox);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 3 * 512, .count = 3}));

  // Place 1 keeps visit 101; the bookmarked place 5 stays without a visit.
  EXPECT_EQ(column(places, "select id from moz_places order by id"), (Strings{"1", "2", "3", "5"}));
  EXPECT_EQ(column(places, "select id || ' ' || visit_count || ' ' || ifnull(last_visit_date, 'none')"
                           " from moz_places where id in (1, 5) order by id"),
            (Strings{"1 1 95000000", "5 0 none"}));
  EXPECT_EQ(column(places, "select host from moz_origins"), (Strings{"a.example"}));
  EXPECT_EQ(column(places, "select id from moz_annos order by id"), (Strings{"20", "21", "22", "23"}));
  for (const char* table : {"moz_places_extra", "moz_places_metadata", "moz_inputhistory", "moz_historyvisits_extra"})
    EXPECT_EQ(column(places, std::string("select count(*) from ") + table), (Strings{"0"})) << table;
  EXPECT_EQ(occurrences(places, "gone.example"), 0);
  expectBrowserCanOpen(places);
}

}  // namespace
