// Google Chrome's checked traces: rows of its History, Cookies, Login Data and
// Web Data stores, downloaded files, and the items of its local-storage folder.
#include "privacy/download_records.h"
#include "privacy/trace_cleaning.h"
#include "privacy/trace_removal.h"

namespace privacy::cleaning {
namespace {

// A download as the browser removes it: its row, the addresses it came
// through, its slices, and its record in the download database the browser
// restores downloads from (removed last in the History transaction, so a
// failed write there leaves the row too). A trigger notes every removed row.
std::vector<StoreStep> downloadsBefore() {
  return {
      {"create temp table if not exists sweepora_removed_downloads (id integer primary key, guid text);"},
      {"create temp trigger if not exists sweepora_download_removed after delete on downloads begin"
       " insert or replace into sweepora_removed_downloads values (old.id, old.guid); end;",
       {"downloads"}},
  };
}

std::vector<StoreStep> downloadsAfter() {
  const std::string removed = "(select id from temp.sweepora_removed_downloads)";
  return {
      {"delete from downloads_url_chains where id in " + removed + ";", {"downloads_url_chains"}},
      {"delete from downloads_slices where download_id in " + removed + ";", {"downloads_slices"}},
  };
}

std::function<bool(SQLiteUtil&)> removeDownloadRecords(DownloadRecords& records) {
  return [&records](SQLiteUtil& db) {
    const auto rows = db.query("select guid from temp.sweepora_removed_downloads;");
    if (rows.status != SQLiteUtil::QueryStatus::Done) return false;
    std::vector<std::string> guids;
    for (const auto& row : rows.rows)
      if (auto it = row.find("guid"); it != row.end()) guids.push_back(it->second);
    return records.removeDownloads(guids);
  };
}

// Downloads in a History transaction of their own, so that a download
// database that cannot be edited keeps the downloads only. That database is
// taken before the store is changed: one that is there but cannot be opened
// (the browser holds it, it is damaged) leaves every checked download as it is.
void removeCheckedDownloads(std::vector<KindJob>& kinds, const std::string& history, const ProfileFolder& profile) {
  if (jobsOf(kinds, BowserList::Download).empty() || history.empty()) return;
  DownloadRecords records;
  if (records.open(profile, "shared_proto_db") == DownloadRecords::OpenStatus::Failed) {
    for (KindJob* job : jobsOf(kinds, BowserList::Download)) settle(*job, Outcome::Failed);
    return;
  }
  deleteRowKinds(kinds, {{.kind = BowserList::Download,
                          .store = history,
                          .table = "downloads",
                          .match = "id = ?",
                          .bind = rowIdKey(),
                          .before = downloadsBefore(),
                          .after = downloadsAfter(),
                          .beforeCommit = removeDownloadRecords(records)}},
                 &profile);
}

}  // namespace

void cleanChromeTraces(std::vector<KindJob>& kinds) {
  // Nothing is touched unless the profile folder is the one the scan read;
  // its stores are reached through it.
  const ProfileFolder profile = openCleanProfile(PrivacyService::chromeProfile(), kinds);
  if (profile.state != ProfileFileState::Regular) return;
  const std::string history = PrivacyService::chromeHistoryPath();
  // Keys as the reader keeps them: a visit by its own row, a search term by
  // the page it led to (its table has no id), a cookie by its rowid. Logins
  // and autofill rows by their texts; a NULL text reads as the empty one.
  const std::vector<RowKind> rowKinds{
      {.kind = BowserList::Visit,
       .store = history,
       .table = "visits",
       .match = "id = ?",
       .bind = rowIdKey(),
       .before = chromeVisitsBefore(),
       .after = chromeVisitsAfter()},
      {.kind = BowserList::KeyWord,
       .store = history,
       .table = "keyword_search_terms",
       .match = "url_id = ?",
       .bind = rowIdKey()},
      {.kind = BowserList::Cookie,
       .store = PrivacyService::chromeCookiePath(),
       .table = "cookies",
       .match = "rowid = ?",
       .bind = rowIdKey()},
      {.kind = BowserList::Login,
       .store = PrivacyService::chromeLoginPath(),
       .table = "logins",
       .match = "origin_url = ? and signon_realm = ? and ifnull(username_value, '') = ?",
       .bind = textPartsKey(3)},
      {.kind = BowserList::Auto,
       .store = PrivacyService::chromeAutoPath(),
       .table = "autofill",
       .match = "ifnull(name, '') = ? and ifnull(value, '') = ?",
       .bind = textPartsKey(2)},
  };

  removeCheckedDownloads(kinds, history, profile);
  deleteRowKinds(kinds, rowKinds, &profile);

  for (KindJob* job : jobsOf(kinds, BowserList::DownloadFile))
    for (auto& entry : job->entries) entry.outcome = removeDownloadedFile(entry.url.path());

  for (KindJob* job : jobsOf(kinds, BowserList::LocalStore))
    for (auto& entry : job->entries)
      entry.outcome = removeStorageEntryIn(profile, "Local Storage", entry.url.path(), {"-journal"});
}

}  // namespace privacy::cleaning
