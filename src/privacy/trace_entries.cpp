// Reading one store statement into rows, and rows into trace entries.
#include <string_view>

#include "model/services.h"
#include "platform/fs/deletable.h"
#include "platform/fs/fs.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/reader_support.h"
#include "privacy/trace_key.h"

namespace privacy {
namespace {

using BowserList = PrivacyService::BowserList;
using reader::column;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A URL as a strict parser takes it: printable ASCII of the URL character set,
// every "%" starting an escape.
bool parsesAsURL(std::string_view text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
      continue;
    }
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
    if (!allowed) return false;
  }
  return true;
}

std::string keyOf(const SQLiteUtil::Row& row, const std::vector<std::string>& columns) {
  std::vector<std::string> parts;
  parts.reserve(columns.size());
  for (const auto& name : columns) {
    const std::string* text = column(row, name);
    parts.push_back(text ? *text : std::string());
  }
  if (parts.empty()) return {};
  if (parts.size() == 1) return parts.front();
  return compositeKey(parts);
}

std::string nameOf(const SQLiteUtil::Row& row, const std::string& nameColumn) {
  const std::string* text = column(row, nameColumn);
  if (!text || text->empty()) return std::string(PrivacyService::defaultName);
  return *text;
}

platform::Date dateOf(const SQLiteUtil::Row& row, const PrivacyFolderInfo::Mapping& mapping) {
  if (mapping.timeString.empty()) return noDate();
  const std::string* text = column(row, mapping.timeString);
  if (!text) return noDate();
  return dateFromStoredTime(*text, mapping.timeBase).value_or(noDate());
}

// One entry per row whose path names a file (or a link) that exists and that
// the user may remove; relative paths are never taken.
PrivacyFolderInfo::Entries fileEntries(const std::vector<SQLiteUtil::Row>& rows,
                                       const PrivacyFolderInfo::Mapping& mapping, const platform::IconRef& icon) {
  PrivacyFolderInfo::Entries out;
  for (const auto& row : rows) {
    const std::string* text = column(row, mapping.nameORPath);
    const std::string raw = text ? *text : std::string();
    // Firefox keeps file URLs, Chrome plain paths: only a URL is decoded, or a
    // "%" in a real name would name another file.
    const std::string path = platform::Url(raw).isFileURL() ? model::Services::handleString(raw) : raw;
    if (path.empty() || path.front() != '/') continue;
    const auto entry = platform::fs::entryAt(path);
    if (!entry || !(entry->isRegularFile || entry->isSymbolicLink)) continue;
    if (!platform::isDeletableFile(path)) continue;
    const int64_t findex = static_cast<int64_t>(out.files.size());
    out.files.push_back(reader::makeEntry(findex, path, icon, entry->fileSize.value_or(PrivacyService::singleSize),
                                 entry->contentModificationDate, platform::Url::fileURLWithPath(path),
                                 keyOf(row, mapping.dbNumber)));
    out.size += entry->fileSize.value_or(0);
  }
  return out;
}

}  // namespace

bool PrivacyFolderInfo::getDBInfo(const std::string& path, const std::string& sql, std::vector<Row>& object,
                                  const Progress& progress) {
  SQLiteUtil& db = SQLiteUtil::shareInstance();
  if (!db.openDB(path, SQLiteUtil::OpenMode::ReadOnly)) return false;
  auto result = db.query(sql);
  reader::postProgress(progress, path);
  const bool closed = db.closeDB(path);
  if (result.status == SQLiteUtil::QueryStatus::StoreUnreadable) return false;
  object = std::move(result.rows);
  return closed;
}

PrivacyFolderInfo::Entries PrivacyFolderInfo::getCategoryInfoList(const std::vector<Row>& catetory,
                                                                  const Mapping& mapping) {
  const platform::IconRef icon = platform::Bundle::imageNamed(mapping.icon);
  if (mapping.cateType == BowserList::DownloadFile) return fileEntries(catetory, mapping, icon);

  Entries out;
  out.files.reserve(catetory.size());
  for (const auto& row : catetory) {
    platform::Url url;  // entries of rows have no file
    if (mapping.cateType == BowserList::KeyWord) {
      const std::string* address = column(row, mapping.address);
      if (address && parsesAsURL(*address)) url = platform::Url(*address);
    }
    const int64_t findex = static_cast<int64_t>(out.files.size());
    out.files.push_back(reader::makeEntry(findex, nameOf(row, mapping.nameORPath), icon, PrivacyService::singleSize,
                                 dateOf(row, mapping), std::move(url), keyOf(row, mapping.dbNumber)));
  }
  out.size = static_cast<int64_t>(out.files.size()) * PrivacyService::singleSize;
  return out;
}

}  // namespace privacy
