// What Chrome and Firefox do besides when their user removes visits, as
// steps around the visit deletes of a clean. A trigger on the store's visit
// table (temporary: it lives on the clean's connection only) notes every
// removed visit and its address, however it was removed; afterwards the
// addresses left without a visit go with the rows that hang off them, and the
// others get their visit count and last visit from the visits that remain.
// Firefox's download and keyword removals end with the same steps: the places
// they touched go too when nothing keeps them.
#include "privacy/trace_cleaning.h"

namespace privacy::cleaning {

std::vector<StoreStep> chromeVisitsBefore() {
  return {
      {"create temp table if not exists sweepora_removed_visits (id integer primary key, url integer);"},
      {"create temp table if not exists sweepora_gone_urls (id integer primary key);"},
      {"create temp trigger if not exists sweepora_visit_removed after delete on visits begin"
       " insert or replace into sweepora_removed_visits values (old.id, old.url); end;",
       {"visits"}},
  };
}

std::vector<StoreStep> chromeVisitsAfter() {
  const std::string removedVisits = "(select id from temp.sweepora_removed_visits)";
  const std::string goneUrls = "(select id from temp.sweepora_gone_urls)";
  return {
      // What was kept of each removed visit.
      {"delete from visit_source where id in " + removedVisits + ";", {"visit_source"}},
      {"delete from content_annotations where visit_id in " + removedVisits + ";", {"content_annotations"}},
      {"delete from context_annotations where visit_id in " + removedVisits + ";", {"context_annotations"}},
      {"delete from clusters_and_visits where visit_id in " + removedVisits + ";", {"clusters_and_visits"}},
      // Addresses with no visit left, and what hangs off them.
      {"insert or ignore into temp.sweepora_gone_urls select id from urls"
       " where id in (select url from temp.sweepora_removed_visits)"
       " and not exists (select 1 from visits where visits.url = urls.id);",
       {"urls", "visits"}},
      {"delete from keyword_search_terms where url_id in " + goneUrls + ";", {"keyword_search_terms"}},
      {"delete from visited_links where link_url_id in " + goneUrls + ";", {"visited_links"}},
      {"delete from segment_usage where segment_id in (select id from segments where url_id in " + goneUrls + ");",
       {"segment_usage", "segments"}},
      {"delete from segments where url_id in " + goneUrls + ";", {"segments"}},
      {"delete from urls where id in " + goneUrls + ";", {"urls"}},
      // The others: reloads are no new visit (core transition 8).
      {"update urls set"
       " visit_count = (select count(*) from visits where visits.url = urls.id and (visits.transition & 255) != 8),"
       " last_visit_time = ifnull((select max(visit_time) from visits where visits.url = urls.id), 0)"
       " where id in (select url from temp.sweepora_removed_visits);",
       {"urls", "visits"}},
  };
}

std::vector<StoreStep> firefoxVisitsBefore() {
  return {
      {"create temp table if not exists sweepora_touched_places (id integer primary key);"},
      {"create temp table if not exists sweepora_gone_places (id integer primary key);"},
      {"create temp table if not exists sweepora_gone_origins (id integer primary key);"},
      {"create temp trigger if not exists sweepora_visit_removed after delete on moz_historyvisits begin"
       " insert or ignore into sweepora_touched_places values (old.place_id); end;",
       {"moz_historyvisits"}},
  };
}

std::vector<StoreStep> firefoxVisitsAfter() {
  const std::string touched = "(select id from temp.sweepora_touched_places)";
  const std::string gonePlaces = "(select id from temp.sweepora_gone_places)";
  return {
      // A place with no visit left goes unless a bookmark or a keyword still
      // uses it (foreign_count counts them; the tables are asked as well).
      {"insert or ignore into temp.sweepora_gone_places select id from moz_places where id in " + touched +
           " and not exists (select 1 from moz_historyvisits where place_id = moz_places.id)"
           " and foreign_count = 0"
           " and not exists (select 1 from moz_bookmarks where fk = moz_places.id)"
           " and not exists (select 1 from moz_keywords where place_id = moz_places.id);",
       {"moz_places", "moz_historyvisits", "moz_bookmarks", "moz_keywords"}},
      {"delete from moz_annos where place_id in " + gonePlaces + ";", {"moz_annos"}},
      {"delete from moz_inputhistory where place_id in " + gonePlaces + ";", {"moz_inputhistory"}},
      {"insert or ignore into temp.sweepora_gone_origins select origin_id from moz_places"
       " where id in " + gonePlaces + " and origin_id is not null;",
       {"moz_places", "moz_origins"}},
      // Rows declared to cascade from a place (its extra and metadata rows) go with it.
      {"delete from moz_places where id in " + gonePlaces + ";", {"moz_places"}},
      {"delete from moz_origins where id in (select id from temp.sweepora_gone_origins)"
       " and not exists (select 1 from moz_places where origin_id = moz_origins.id);",
       {"moz_origins"}},
      // Embeds, reloads, downloads and framed links (visit types 0, 4, 7, 8, 9) are not counted as visits.
      {"update moz_places set"
       " visit_count = (select count(*) from moz_historyvisits where place_id = moz_places.id"
       " and visit_type not in (0, 4, 7, 8, 9)),"
       " last_visit_date = (select max(visit_date) from moz_historyvisits where place_id = moz_places.id)"
       " where id in " + touched + ";",
       {"moz_places", "moz_historyvisits"}},
  };
}

}  // namespace privacy::cleaning
