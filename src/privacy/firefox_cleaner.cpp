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

// A form-history key is its row id twice ("17,17"); the first one counts.
KeyBinder formHistoryKey() {
  return [](const std::string& key) -> std::optional<std::vector<SQLiteUtil::Value>> {
    auto id = integerKey(keyParts(key).front());
    if (!id) return std::nullopt;
    return std::vector<SQLiteUtil::Value>{*id};
  };
}

// One rewrite of logins.json for every checked login.
void removeCheckedLogins(std::vector<KindJob>& kinds) {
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
  const auto removal = removeLogins(PrivacyService::firefoxLoginPath(), ids, all);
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
  // Without a profile there is nothing of Firefox's to touch.
  const std::string places = PrivacyService::firefoxHistoryPath();
  if (places.empty()) return;

  const std::string downloads = std::string("delete from moz_annos where ") + kDownloadAnnotations;
  const std::vector<RowKind> rowKinds{
      {BowserList::Visit, places, "delete from moz_historyvisits where id = ?;", "delete from moz_historyvisits;",
       rowIdKey(), firefoxVisitsBefore(), firefoxVisitsAfter()},
      {BowserList::Download, places, downloads + " and id = ?;", downloads + ";", rowIdKey()},
      {BowserList::KeyWord, places, "delete from moz_keywords where id = ?;", "delete from moz_keywords;", rowIdKey()},
      {BowserList::Cookie, PrivacyService::firefoxCookiesPath(), "delete from moz_cookies where id = ?;",
       "delete from moz_cookies;", rowIdKey()},
      {BowserList::Auto, PrivacyService::firefoxAutoPath(), "delete from moz_formhistory where id = ?;",
       "delete from moz_formhistory;", formHistoryKey()},
  };
  deleteRowKinds(kinds, rowKinds);
  removeCheckedLogins(kinds);

  for (KindJob* job : jobsOf(kinds, BowserList::DownloadFile))
    for (auto& entry : job->entries) entry.outcome = removeDownloadedFile(entry.url.path());

  const std::string storage = PrivacyService::firefoxLocalStorePath();
  for (KindJob* job : jobsOf(kinds, BowserList::LocalStore))
    for (auto& entry : job->entries) entry.outcome = removeStorageItem(entry.url.path(), storage);
}

}  // namespace privacy::cleaning
