// Firefox's traces: history, download annotations, keywords, cookies and form
// history from its databases, saved logins from logins.json, and the sites'
// storage folders.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/fs/fs.h"
#include "privacy/kind_reads.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/profile_files.h"
#include "privacy/reader_support.h"

namespace privacy {
namespace {

using BowserList = PrivacyService::BowserList;

constexpr const char* kVisitsSQL =
    "select * from  moz_places inner join moz_historyvisits on moz_historyvisits.place_id = moz_places.id "
    "order by id,visit_date desc;";
// Downloads are the annotations naming where a download was saved; other
// annotations (of bookmarks, of pages) are not downloads.
constexpr const char* kDownloadsSQL =
    "select moz_annos.* from moz_annos inner join moz_anno_attributes "
    "on moz_annos.anno_attribute_id = moz_anno_attributes.id "
    "where moz_anno_attributes.name = 'downloads/destinationFileURI';";
constexpr const char* kKeywordsSQL =
    "select * from moz_places inner join moz_keywords on moz_keywords.place_id = moz_places.id;";
// No cookie values.
constexpr const char* kCookiesSQL = "select id, host, creationTime from moz_cookies;";
constexpr const char* kFormHistorySQL = "select id, fieldname, firstUsed from moz_formhistory;";

constexpr const char* kIcon = "firefox";

// Far more than any real logins.json holds.
constexpr int64_t kMaxLoginsBytes = int64_t{64} << 20;

platform::Date loginDate(const nlohmann::json& login) {
  auto created = login.find("timeCreated");
  if (created == login.end()) return noDate();
  std::optional<platform::Date> date;
  if (created->is_number_integer())
    date = dateFromStoredTime(created->get<int64_t>(), kUnixMilliseconds);
  else if (created->is_number())
    date = dateFromStoredTime(created->get<double>(), kUnixMilliseconds);
  return date.value_or(noDate());
}

// Nothing when the file cannot be read or is not a logins file.
std::optional<PrivacyFolderInfo::Entries> loginEntries(const std::string& path) {
  const auto text = readProfileFile(path, kMaxLoginsBytes);
  if (!text) return std::nullopt;
  const auto document = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  auto damaged = [&path] {
    logRefused(path, "damaged: not a logins file");
    return std::nullopt;
  };
  if (!document.is_object()) return damaged();
  PrivacyFolderInfo::Entries out;
  auto logins = document.find("logins");
  if (logins == document.end()) return out;
  if (!logins->is_array()) return damaged();
  const platform::IconRef icon = platform::Bundle::imageNamed(kIcon);
  for (size_t i = 0; i < logins->size(); ++i) {
    const auto& login = (*logins)[i];
    if (!login.is_object()) continue;
    auto id = login.find("id");
    if (id == login.end() || !id->is_number_integer()) continue;
    auto url = login.find("formSubmitURL");
    std::string name = url != login.end() && url->is_string() ? url->get<std::string>() : std::string();
    // Only the fields shown are kept: never the encrypted user name or password.
    out.files.push_back(reader::makeEntry(static_cast<int64_t>(i), std::move(name), icon, PrivacyService::singleSize,
                                          loginDate(login), platform::Url(), std::to_string(id->get<int64_t>())));
  }
  out.size = static_cast<int64_t>(out.files.size()) * PrivacyService::singleSize;
  return out;
}

PrivacyFolderInfo::Entries siteStorageEntries(const std::string& folder) {
  PrivacyFolderInfo::Entries out;
  auto sites = platform::fs::contentsOfDirectory(folder, /*skipsHiddenFiles=*/true);
  if (!sites) return out;
  std::sort(sites->begin(), sites->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  const platform::IconRef icon = platform::Bundle::imageNamed(kIcon);
  for (const auto& site : *sites) {
    const int64_t size = reader::folderBytes(site.path);
    std::string name = site.name.empty() ? std::string(PrivacyService::defaultName) : site.name;
    out.files.push_back(reader::makeEntry(static_cast<int64_t>(out.files.size()), std::move(name), icon, size,
                                          site.contentModificationDate, site.url(), {}));
    out.size += size;
  }
  return out;
}

reader::FileKinds logins(const std::string& path) {
  auto entries = loginEntries(path);
  if (!entries) return std::nullopt;
  return reader::kindOf(BowserList::Login, std::move(*entries));
}

reader::FileKinds siteStorage(const std::string& folder) {
  if (!isProfileFolder(folder)) return std::nullopt;
  return reader::kindOf(BowserList::LocalStore, siteStorageEntries(folder));
}

}  // namespace

namespace reader {

const std::vector<KindRead>& firefoxKinds() {
  static const std::vector<KindRead> table{
      {.kind = BowserList::Visit,
       .store = &PrivacyService::firefoxHistoryPath,
       .query = kVisitsSQL,
       .mapping = {.cateType = BowserList::Visit,
                   .nameORPath = "url",
                   .timeString = "visit_date",
                   .timeBase = kUnixMicroseconds,
                   .icon = kIcon,
                   .dbNumber = {"moz_historyvisits.id"}}},
      {.kind = BowserList::Download,
       .store = &PrivacyService::firefoxHistoryPath,
       .query = kDownloadsSQL,
       .mapping = {.cateType = BowserList::Download,
                   .nameORPath = "content",
                   .timeString = "dateAdded",
                   .timeBase = kUnixMicroseconds,
                   .icon = kIcon,
                   .dbNumber = {"id"}}},
      {.kind = BowserList::DownloadFile,
       .store = &PrivacyService::firefoxHistoryPath,
       .query = kDownloadsSQL,
       .mapping = {.cateType = BowserList::DownloadFile, .nameORPath = "content", .icon = kIcon, .dbNumber = {"id"}}},
      {.kind = BowserList::KeyWord,
       .store = &PrivacyService::firefoxHistoryPath,
       .query = kKeywordsSQL,
       .mapping = {.cateType = BowserList::KeyWord,
                   .nameORPath = "keyword",
                   .timeString = "last_visit_date",
                   .timeBase = kUnixMicroseconds,
                   .icon = kIcon,
                   .dbNumber = {"moz_keywords.id"},
                   .address = "url"}},
      {.kind = BowserList::Cookie,
       .store = &PrivacyService::firefoxCookiesPath,
       .query = kCookiesSQL,
       .mapping = {.cateType = BowserList::Cookie,
                   .nameORPath = "host",
                   .timeString = "creationTime",
                   .timeBase = kUnixMicroseconds,
                   .icon = kIcon,
                   .dbNumber = {"id"}}},
      {.kind = BowserList::Auto,
       .store = &PrivacyService::firefoxAutoPath,
       .query = kFormHistorySQL,
       .mapping = {.cateType = BowserList::Auto,
                   .nameORPath = "fieldname",
                   .timeString = "firstUsed",
                   .timeBase = kUnixMicroseconds,
                   .icon = kIcon,
                   .dbNumber = {"id", "id"}}},
      {.kind = BowserList::Login, .store = &PrivacyService::firefoxLoginPath, .file = &logins},
      {.kind = BowserList::LocalStore, .store = &PrivacyService::firefoxLocalStorePath, .file = &siteStorage},
  };
  return table;
}

}  // namespace reader

PrivacyFolderInfo::PrivacyTree PrivacyFolderInfo::getFireFoxInfoList(const Progress& progress) {
  return reader::readKinds(reader::firefoxKinds(), progress);
}

}  // namespace privacy
