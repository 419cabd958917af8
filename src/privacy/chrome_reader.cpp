// Google Chrome's traces: history, downloads, search terms, cookies, logins
// and autofill from its databases, and the local-storage folder.
#include <algorithm>

#include "platform/fs/fs.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/reader_support.h"

namespace privacy {
namespace {

using BowserList = PrivacyService::BowserList;

// The joined row keeps both "id"s as "visits.id" and "urls.id".
constexpr const char* kVisitsSQL = "select * from visits inner join urls on visits.url = urls.id";
constexpr const char* kDownloadsSQL = "select * from downloads order by start_time desc;";
constexpr const char* kSearchTermsSQL =
    "select * from urls inner join keyword_search_terms on keyword_search_terms.url_id = urls.id;";
// Secrets stay in the store: no cookie values, no passwords.
constexpr const char* kCookiesSQL = "select rowid, host_key, creation_utc from cookies order by creation_utc desc;";
constexpr const char* kLoginsSQL = "select origin_url, signon_realm, username_value, date_created from logins;";
constexpr const char* kAutofillSQL = "select name, value, date_created from autofill;";

constexpr const char* kIcon = "chrome";

bool isJournal(const std::string& name) { return name.find("localstorage-journal") != std::string::npos; }

PrivacyFolderInfo::Entries localStorageEntries(const std::string& folder) {
  PrivacyFolderInfo::Entries out;
  auto children = platform::fs::contentsOfDirectory(folder, /*skipsHiddenFiles=*/true);
  if (!children) return out;
  std::sort(children->begin(), children->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  const platform::IconRef icon = platform::Bundle::imageNamed(kIcon);
  for (const auto& child : *children) {
    if (child.name.empty() || isJournal(child.name)) continue;
    const int64_t size = child.fileSize.value_or(0);
    out.files.push_back(reader::makeEntry(static_cast<int64_t>(out.files.size()), child.name, icon, size,
                                          child.contentModificationDate, child.url(), {}));
    out.size += size;
  }
  return out;
}

}  // namespace

PrivacyFolderInfo::PrivacyTree PrivacyFolderInfo::getChromeInfoList(const Progress& progress) {
  std::vector<Row> visits, downloads, searchTerms, cookies, logins, autofill;
  const std::string history = PrivacyService::chromeHistoryPath();
  const bool visitsRead = getDBInfo(history, kVisitsSQL, visits, progress);
  const bool downloadsRead = getDBInfo(history, kDownloadsSQL, downloads, progress);
  const bool searchTermsRead = getDBInfo(history, kSearchTermsSQL, searchTerms, progress);
  const bool cookiesRead = getDBInfo(PrivacyService::chromeCookiePath(), kCookiesSQL, cookies, progress);
  const bool loginsRead = getDBInfo(PrivacyService::chromeLoginPath(), kLoginsSQL, logins, progress);
  const bool autofillRead = getDBInfo(PrivacyService::chromeAutoPath(), kAutofillSQL, autofill, progress);

  PrivacyTree result;
  reader::KindNodeBuilder nodes;

  if (visitsRead)
    nodes.store(result, BowserList::Visit,
                getCategoryInfoList(visits, {.cateType = BowserList::Visit,
                                             .nameORPath = "url",
                                             .timeString = "visit_time",
                                             .timeBase = kChromeTime,
                                             .icon = kIcon,
                                             .dbNumber = {"visits.id"}}));
  if (downloadsRead) {
    nodes.store(result, BowserList::Download,
                getCategoryInfoList(downloads, {.cateType = BowserList::Download,
                                                .nameORPath = "target_path",
                                                .timeString = "start_time",
                                                .timeBase = kChromeTime,
                                                .icon = kIcon,
                                                .dbNumber = {"id"}}));
    nodes.store(
        result, BowserList::DownloadFile,
        getCategoryInfoList(
            downloads,
            {.cateType = BowserList::DownloadFile, .nameORPath = "target_path", .icon = kIcon, .dbNumber = {}}));
  }
  // A search term's row is found again by the id of the page it led to.
  if (searchTermsRead)
    nodes.store(result, BowserList::KeyWord,
                getCategoryInfoList(searchTerms, {.cateType = BowserList::KeyWord,
                                                  .nameORPath = "title",
                                                  .icon = kIcon,
                                                  .dbNumber = {"url_id"},
                                                  .address = "url"}));
  if (cookiesRead)
    nodes.store(result, BowserList::Cookie,
                getCategoryInfoList(cookies, {.cateType = BowserList::Cookie,
                                              .nameORPath = "host_key",
                                              .timeString = "creation_utc",
                                              .timeBase = kChromeTime,
                                              .icon = kIcon,
                                              .dbNumber = {"rowid"}}));
  if (loginsRead)
    nodes.store(result, BowserList::Login,
                getCategoryInfoList(logins, {.cateType = BowserList::Login,
                                             .nameORPath = "signon_realm",
                                             .timeString = "date_created",
                                             .timeBase = kChromeTime,
                                             .icon = kIcon,
                                             .dbNumber = {"origin_url", "signon_realm", "username_value"}}));
  if (autofillRead)
    nodes.store(result, BowserList::Auto,
                getCategoryInfoList(autofill, {.cateType = BowserList::Auto,
                                               .nameORPath = "name",
                                               .timeString = "date_created",
                                               .timeBase = kUnixSeconds,
                                               .icon = kIcon,
                                               .dbNumber = {"name", "value"}}));

  const std::string localStore = PrivacyService::chromeLocalStorePath();
  if (!localStore.empty() && platform::fs::fileExists(localStore)) {
    reader::postProgress(progress, localStore);
    nodes.store(result, BowserList::LocalStore, localStorageEntries(localStore));
  }
  return result;
}

}  // namespace privacy
