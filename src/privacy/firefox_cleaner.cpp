// Firefox's checked traces: rows of places.sqlite, cookies.sqlite and
// formhistory.sqlite, saved logins in logins.json, downloaded files, and the
// site folders of the profile's storage.
#include <set>

#include "privacy/logins_file.h"
#include "privacy/trace_cleaning.h"
#include "privacy/trace_key.h"
#include "privacy/trace_removal.h"

namespace privacy::cleaning {
namespace {

// Downloads are the annotations naming where a download was saved, as the
// reader lists them; other annotations belong to bookmarks and pages.
constexpr const char* kDownloadAnnotations =
    "anno_attribute_id in (select id from moz_anno_attributes where name = 'downloads/destinationFileURI')";

// A download removed as Firefox removes it from its history: its place's
// download annotations (where it went and its state), its download visits
// (visit type 7), and then the place itself when no other visit, bookmark or
// keyword keeps it. A trigger notes the place of every removed download.
std::vector<StoreStep> downloadsBefore() {
  std::vector<StoreStep> steps = firefoxVisitsBefore();
  steps.push_back({"create temp table if not exists sweepora_download_places (id integer primary key);"});
  steps.push_back({std::string("create temp trigger if not exists sweepora_download_removed after delete on moz_annos"
                               " when old.") +
                       kDownloadAnnotations +
                       " begin insert or ignore into sweepora_download_places values (old.place_id); end;",
                   {"moz_annos", "moz_anno_attributes"}});
  return steps;
}

std::vector<StoreStep> downloadsAfter() {
  const std::string places = "(select id from temp.sweepora_download_places)";
  std::vector<StoreStep> steps{
      {"delete from moz_annos where place_id in " + places +
           " and anno_attribute_id in (select id from moz_anno_attributes where substr(name, 1, 10) = 'downloads/');",
       {"moz_annos", "moz_anno_attributes"}},
      {"delete from moz_historyvisits where place_id in " + places + " and visit_type = 7;", {"moz_historyvisits"}},
      {"insert or ignore into temp.sweepora_touched_places select id from temp.sweepora_download_places;"},
  };
  for (auto& step : firefoxVisitsAfter()) steps.push_back(std::move(step));
  return steps;
}

// A keyword removed as Firefox's own triggers do it: its place counts one use
// fewer, and goes when nothing keeps it.
std::vector<StoreStep> keywordsBefore() {
  std::vector<StoreStep> steps = firefoxVisitsBefore();
  steps.push_back({"create temp trigger if not exists sweepora_keyword_removed after delete on moz_keywords begin"
                   " update moz_places set foreign_count = max(foreign_count - 1, 0) where id = old.place_id;"
                   " insert or ignore into sweepora_touched_places values (old.place_id); end;",
                   {"moz_keywords", "moz_places"}});
  return steps;
}

// A form-history key is its row id twice ("17,17"); the first one counts.
KeyBinder formHistoryKey() {
  return [](const std::string& key) -> std::optional<std::vector<SQLiteUtil::Value>> {
    auto id = integerKey(keyParts(key).front());
    if (!id) return std::nullopt;
    return std::vector<SQLiteUtil::Value>{*id};
  };
}

// One rewrite of logins.json for every checked login.
void removeCheckedLogins(std::vector<KindJob>& kinds, const ProfileFolder& profile) {
  std::vector<KindJob*> jobs = jobsOf(kinds, BowserList::Login);
  if (jobs.empty()) return;
  std::set<int64_t> ids;
  bool all = false;
  for (KindJob* job : jobs) {
    all = all || job->whole;
    for (auto& entry : job->entries) {
      if (auto id = integerKey(entry.key))
        ids.insert(*id);
      else
        entry.outcome = Outcome::Failed;
    }
  }
  const auto removal = removeLogins(profile, "logins.json", ids, all);
  for (KindJob* job : jobs) {
    for (auto& entry : job->entries) {
      if (entry.outcome != Outcome::Pending) continue;
      if (!removal)
        entry.outcome = Outcome::Failed;
      else
        entry.outcome = removal->removed.contains(*integerKey(entry.key)) ? Outcome::Removed : Outcome::Gone;
    }
  }
}

}  // namespace

void cleanFirefoxTraces(std::vector<KindJob>& kinds) {
  // Nothing is touched unless the profile folder is the one the scan read;
  // its stores are reached through it. Without a profile there is nothing
  // of Firefox's to touch.
  const std::string places = PrivacyService::firefoxHistoryPath();
  if (places.empty()) return;
  const ProfileFolder profile = openCleanProfile(PrivacyService::firefoxProfile(), kinds);
  if (profile.state != ProfileFileState::Regular) return;

  const std::vector<RowKind> rowKinds{
      {.kind = BowserList::Visit,
       .store = places,
       .table = "moz_historyvisits",
       .match = "id = ?",
       .bind = rowIdKey(),
       .before = firefoxVisitsBefore(),
       .after = firefoxVisitsAfter()},
      {.kind = BowserList::Download,
       .store = places,
       .table = "moz_annos",
       .filter = kDownloadAnnotations,
       .match = "id = ?",
       .bind = rowIdKey(),
       .before = downloadsBefore(),
       .after = downloadsAfter()},
      {.kind = BowserList::KeyWord,
       .store = places,
       .table = "moz_keywords",
       .match = "id = ?",
       .bind = rowIdKey(),
       .before = keywordsBefore(),
       .after = firefoxVisitsAfter()},
      {.kind = BowserList::Cookie,
       .store = PrivacyService::firefoxCookiesPath(),
       .table = "moz_cookies",
       .match = "id = ?",
       .bind = rowIdKey()},
      {.kind = BowserList::Auto,
       .store = PrivacyService::firefoxAutoPath(),
       .table = "moz_formhistory",
       .match = "id = ?",
       .bind = formHistoryKey()},
  };
  deleteRowKinds(kinds, rowKinds, &profile);
  removeCheckedLogins(kinds, profile);

  for (KindJob* job : jobsOf(kinds, BowserList::DownloadFile))
    for (auto& entry : job->entries) entry.outcome = removeDownloadedFile(entry.url.path());

  for (KindJob* job : jobsOf(kinds, BowserList::LocalStore))
    for (auto& entry : job->entries) entry.outcome = removeStorageEntryIn(profile, "storage/default", entry.url.path(), {});
}

}  // namespace privacy::cleaning
