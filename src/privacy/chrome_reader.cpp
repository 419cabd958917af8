// Google Chrome's traces: history, downloads, search terms, cookies, logins
// and autofill from its databases, and the local-storage folder.
#include <algorithm>

#include "platform/fs/fs.h"
#include "privacy/kind_reads.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/profile_files.h"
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
    // The "leveldb" folder holds what a site stored: it counts what is in it.
    const int64_t size = child.isDirectory ? reader::folderBytes(child.path) : child.fileSize.value_or(0);
    out.files.push_back(reader::makeEntry(static_cast<int64_t>(out.files.size()), child.name, icon, size,
                                          child.contentModificationDate, child.url(), {}));
    out.size += size;
  }
  return out;
}

reader::FileKinds localStorage(const std::string& folder) {
  if (!isProfileFolder(folder)) return std::nullopt;
  return reader::kindOf(BowserList::LocalStore, localStorageEntries(folder));
}

}  // namespace

namespace reader {

const std::vector<KindRead>& chromeKinds() {
  static const std::vector<KindRead> table{
      {.kind = BowserList::Visit,
       .store = &PrivacyService::chromeHistoryPath,
       .query = kVisitsSQL,
       .mapping = {.cateType = BowserList::Visit,
                   .nameORPath = "url",
                   .timeString = "visit_time",
                   .timeBase = kChromeTime,
                   .icon = kIcon,
                   .dbNumber = {"visits.id"}}},
      {.kind = BowserList::Download,
       .store = &PrivacyService::chromeHistoryPath,
       .query = kDownloadsSQL,
       .mapping = {.cateType = BowserList::Download,
                   .nameORPath = "target_path",
                   .timeString = "start_time",
                   .timeBase = kChromeTime,
                   .icon = kIcon,
                   .dbNumber = {"id"}}},
      {.kind = BowserList::DownloadFile,
       .store = &PrivacyService::chromeHistoryPath,
       .query = kDownloadsSQL,
       .mapping = {.cateType = BowserList::DownloadFile, .nameORPath = "target_path", .icon = kIcon, .dbNumber = {}}},
      // A search term's row is found again by the id of the page it led to.
      {.kind = BowserList::KeyWord,
       .store = &PrivacyService::chromeHistoryPath,
       .query = kSearchTermsSQL,
       .mapping = {.cateType = BowserList::KeyWord,
                   .nameORPath = "title",
                   .icon = kIcon,
                   .dbNumber = {"url_id"},
                   .address = "url"}},
      {.kind = BowserList::Cookie,
       .store = &PrivacyService::chromeCookiePath,
       .query = kCookiesSQL,
       .mapping = {.cateType = BowserList::Cookie,
                   .nameORPath = "host_key",
                   .timeString = "creation_utc",
                   .timeBase = kChromeTime,
                   .icon = kIcon,
                   .dbNumber = {"rowid"}}},
      {.kind = BowserList::Login,
       .store = &PrivacyService::chromeLoginPath,
       .query = kLoginsSQL,
       .mapping = {.cateType = BowserList::Login,
                   .nameORPath = "signon_realm",
                   .timeString = "date_created",
                   .timeBase = kChromeTime,
                   .icon = kIcon,
                   .dbNumber = {"origin_url", "signon_realm", "username_value"}}},
      {.kind = BowserList::Auto,
       .store = &PrivacyService::chromeAutoPath,
       .query = kAutofillSQL,
       .mapping = {.cateType = BowserList::Auto,
                   .nameORPath = "name",
                   .timeString = "date_created",
                   .timeBase = kUnixSeconds,
                   .icon = kIcon,
                   .dbNumber = {"name", "value"}}},
      {.kind = BowserList::LocalStore, .store = &PrivacyService::chromeLocalStorePath, .file = &localStorage},
  };
  return table;
}

}  // namespace reader

PrivacyFolderInfo::PrivacyTree PrivacyFolderInfo::getChromeInfoList(const Progress& progress) {
  return reader::readKinds(reader::chromeKinds(), progress);
}

}  // namespace privacy
