// Safari's traces: history and local storage from its databases, downloads
// from Downloads.plist, cookies from the shared cookie store. Safari keeps no
// search terms, logins or autofill entries apart: those kinds are always
// there, empty.
#include "platform/fs/fs.h"
#include "platform/fs/system_path.h"
#include "platform/resources/plist.h"
#include "platform/services/cookie_store.h"
#include "privacy/kind_reads.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/profile_files.h"
#include "privacy/reader_support.h"
#include "privacy/trace_key.h"

namespace privacy {
namespace {

using BowserList = PrivacyService::BowserList;

// The joined row keeps both "id"s as "history_items.id" and "history_visits.id".
constexpr const char* kHistorySQL =
    "select * from history_items inner join history_visits on history_visits.history_item = history_items.id "
    "order by id,visit_time desc;";
constexpr const char* kOriginsSQL = "select * from origins;";

constexpr const char* kIcon = "safari";
// Far more than any real Downloads.plist holds.
constexpr int64_t kMaxPlistBytes = int64_t{64} << 20;
constexpr const char* kCookieGroup = "Cookies";

// "~/" anywhere in a stored path stands for the home folder.
std::string expandedPath(std::string path) {
  const std::string home = platform::homeDirectory() + "/";
  for (size_t at = path.find("~/"); at != std::string::npos; at = path.find("~/", at + home.size()))
    path.replace(at, 2, home);
  return path;
}

struct Downloads {
  PrivacyFolderInfo::Entries records;
  PrivacyFolderInfo::Entries files;
};

Downloads downloadEntries(const std::string& plistBytes) {
  Downloads out;
  const auto root = platform::plist::parse(plistBytes);
  const platform::plist::Dictionary* dict = root ? root->dictionary() : nullptr;
  const platform::plist::Array* history = dict ? dict->array("DownloadHistory") : nullptr;
  if (!history) return out;
  const platform::IconRef icon = platform::Bundle::imageNamed(kIcon);
  for (size_t i = 0; i < history->size(); ++i) {
    const platform::plist::Dictionary* download = (*history)[i].dictionary();
    if (!download) continue;
    const std::string* storedPath = download->string("DownloadEntryPath");
    const std::string* identifier = download->string("DownloadEntryIdentifier");
    const platform::plist::Value* finished = download->find("DownloadEntryDateFinishedKey");
    const std::string name = storedPath ? *storedPath : std::string();
    const std::string key = identifier ? *identifier : std::string();
    const platform::Date date = (finished ? finished->date() : std::nullopt).value_or(noDate());
    const auto findex = static_cast<int64_t>(i);

    out.records.files.push_back(
        reader::makeEntry(findex, name, icon, PrivacyService::singleSize, date, platform::Url(), key));
    out.records.size += PrivacyService::singleSize;

    const std::string path = expandedPath(name);
    if (path.empty() || path.front() != '/') continue;
    const auto file = platform::fs::entryAt(path);
    if (!file || !(file->isRegularFile || file->isSymbolicLink)) continue;
    const int64_t size = file->fileSize.value_or(0);
    if (size <= 0) continue;
    out.files.files.push_back(
        reader::makeEntry(findex, name, icon, size, date, platform::Url::fileURLWithPath(path), key));
    out.files.size += size;
  }
  return out;
}

// Nothing when the store is damaged. Cookie values are not kept.
std::optional<PrivacyFolderInfo::Entries> cookieEntries() {
  const auto cookies = platform::CookieStore::sharedCookieStorage(kCookieGroup).cookies();
  if (!cookies) return std::nullopt;
  PrivacyFolderInfo::Entries out;
  const platform::IconRef icon = platform::Bundle::imageNamed(kIcon);
  for (const auto& cookie : *cookies) {
    out.files.push_back(reader::makeEntry(static_cast<int64_t>(out.files.size()), cookie.domain, icon,
                                          PrivacyService::singleSize, cookie.expiresDate.value_or(noDate()),
                                          platform::Url(), compositeKey({cookie.domain, cookie.name, cookie.path})));
  }
  out.size = static_cast<int64_t>(out.files.size()) * PrivacyService::singleSize;
  return out;
}

reader::FileKinds downloads(const std::string& plistPath) {
  const auto bytes = readProfileFile(plistPath, kMaxPlistBytes);
  if (!bytes) return std::nullopt;
  Downloads read = downloadEntries(*bytes);
  return std::map<BowserList, PrivacyFolderInfo::Entries>{{BowserList::Download, std::move(read.records)},
                                                          {BowserList::DownloadFile, std::move(read.files)}};
}

reader::FileKinds cookies(const std::string& /*no file: the shared cookie store*/) {
  auto entries = cookieEntries();
  if (!entries) return std::nullopt;
  return reader::kindOf(BowserList::Cookie, std::move(*entries));
}

}  // namespace

namespace reader {

const std::vector<KindRead>& safariKinds() {
  static const std::vector<KindRead> table{
      {.kind = BowserList::Visit,
       .store = &PrivacyService::safariHistoryPath,
       .query = kHistorySQL,
       .mapping = {.cateType = BowserList::Visit,
                   .nameORPath = "url",
                   .timeString = "visit_time",
                   .timeBase = kAppleReferenceSeconds,
                   .icon = kIcon,
                   .dbNumber = {"history_visits.id"}}},
      // One read of Downloads.plist gives the records and the files.
      {.kind = BowserList::Download, .store = &PrivacyService::safariDownloadPath, .file = &downloads},
      {.kind = BowserList::DownloadFile, .store = &PrivacyService::safariDownloadPath, .file = &downloads},
      {.kind = BowserList::Cookie, .file = &cookies, .label = "Safari Cookies"},
      // Local-storage items are the files the tracker's rows name.
      {.kind = BowserList::LocalStore,
       .store = &PrivacyService::safariLocalStorePath,
       .query = kOriginsSQL,
       .mapping = {.cateType = BowserList::DownloadFile, .nameORPath = "path", .icon = kIcon, .dbNumber = {"id"}}},
      {.kind = BowserList::Auto},
      {.kind = BowserList::KeyWord},
      {.kind = BowserList::Login},
  };
  return table;
}

}  // namespace reader

PrivacyFolderInfo::PrivacyTree PrivacyFolderInfo::getSafariInfoList(const Progress& progress) {
  return reader::readKinds(reader::safariKinds(), progress);
}

}  // namespace privacy
