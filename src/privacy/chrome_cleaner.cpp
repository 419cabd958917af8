// Google Chrome's checked traces: rows of its History, Cookies, Login Data and
// Web Data stores, downloaded files, and the items of its local-storage folder.
#include "privacy/trace_cleaning.h"
#include "privacy/trace_removal.h"

namespace privacy::cleaning {

void cleanChromeTraces(std::vector<KindJob>& kinds) {
  const std::string history = PrivacyService::chromeHistoryPath();
  // Keys as the reader keeps them: a visit by its own row, a search term by
  // the page it led to (its table has no id), a cookie by its rowid. Logins
  // and autofill rows by their texts; a NULL text reads as the empty one.
  const std::vector<RowKind> rowKinds{
      {BowserList::Visit, history, "delete from visits where id = ?;", "delete from visits;", rowIdKey(),
       chromeVisitsBefore(), chromeVisitsAfter()},
      {BowserList::Download, history, "delete from downloads where id = ?;", "delete from downloads;", rowIdKey()},
      {BowserList::KeyWord, history, "delete from keyword_search_terms where url_id = ?;",
       "delete from keyword_search_terms;", rowIdKey()},
      {BowserList::Cookie, PrivacyService::chromeCookiePath(), "delete from cookies where rowid = ?;",
       "delete from cookies;", rowIdKey()},
      {BowserList::Login, PrivacyService::chromeLoginPath(),
       "delete from logins where origin_url = ? and signon_realm = ? and ifnull(username_value, '') = ?;",
       "delete from logins;", textPartsKey(3)},
      {BowserList::Auto, PrivacyService::chromeAutoPath(),
       "delete from autofill where ifnull(name, '') = ? and ifnull(value, '') = ?;", "delete from autofill;",
       textPartsKey(2)},
  };
  deleteRowKinds(kinds, rowKinds);

  for (KindJob* job : jobsOf(kinds, BowserList::DownloadFile))
    for (auto& entry : job->entries) entry.outcome = removeDownloadedFile(entry.url.path());

  const std::string storage = PrivacyService::chromeLocalStorePath();
  for (KindJob* job : jobsOf(kinds, BowserList::LocalStore))
    for (auto& entry : job->entries) entry.outcome = removeStorageEntry(entry.url.path(), storage, {"-journal"});
}

}  // namespace privacy::cleaning
