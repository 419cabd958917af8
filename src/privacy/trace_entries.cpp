// Reading one store statement into rows, and rows into trace entries.
#include <string_view>

#include "model/services.h"
#include "platform/fs/deletable.h"
#include "platform/fs/fs.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/profile_files.h"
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

using RowText = PrivacyFolderInfo::RowText;

std::string keyOf(const RowText& row, const std::vector<std::string>& columns) {
  if (columns.empty()) return {};
  if (columns.size() == 1) return row(columns.front()).value_or(std::string());
  std::vector<std::string> parts;
  parts.reserve(columns.size());
  for (const auto& name : columns) parts.push_back(row(name).value_or(std::string()));
  return compositeKey(parts);
}

std::string nameOf(const RowText& row, const std::string& nameColumn) {
  std::optional<std::string> text = row(nameColumn);
  if (!text || text->empty()) return std::string(PrivacyService::defaultName);
  return std::move(*text);
}

platform::Date dateOf(const RowText& row, const PrivacyFolderInfo::Mapping& mapping) {
  if (mapping.timeString.empty()) return noDate();
  const std::optional<std::string> text = row(mapping.timeString);
  if (!text) return noDate();
  return dateFromStoredTime(*text, mapping.timeBase).value_or(noDate());
}

// An entry when the row's path names a file (or a link) that exists and that
// the user may remove; relative paths are never taken.
void addFileEntry(const RowText& row, const PrivacyFolderInfo::Mapping& mapping, const platform::IconRef& icon,
                  PrivacyFolderInfo::Entries& out) {
  const std::string raw = row(mapping.nameORPath).value_or(std::string());
  // Firefox keeps file URLs, Chrome plain paths: only a URL is decoded, or a
  // "%" in a real name would name another file.
  const std::string path = platform::Url(raw).isFileURL() ? model::Services::handleString(raw) : raw;
  if (path.empty() || path.front() != '/') return;
  const auto entry = platform::fs::entryAt(path);
  if (!entry || !(entry->isRegularFile || entry->isSymbolicLink)) return;
  if (!platform::isDeletableFile(path)) return;
  const int64_t findex = static_cast<int64_t>(out.files.size());
  out.files.push_back(reader::makeEntry(findex, path, icon, entry->fileSize.value_or(PrivacyService::singleSize),
                                        entry->contentModificationDate, platform::Url::fileURLWithPath(path),
                                        keyOf(row, mapping.dbNumber)));
  out.size += entry->fileSize.value_or(0);
}

void addRowEntry(const RowText& row, const PrivacyFolderInfo::Mapping& mapping, const platform::IconRef& icon,
                 PrivacyFolderInfo::Entries& out) {
  platform::Url url;  // entries of rows have no file
  if (mapping.cateType == BowserList::KeyWord) {
    const std::optional<std::string> address = row(mapping.address);
    if (address && parsesAsURL(*address)) url = platform::Url(*address);
  }
  const int64_t findex = static_cast<int64_t>(out.files.size());
  out.files.push_back(reader::makeEntry(findex, nameOf(row, mapping.nameORPath), icon, PrivacyService::singleSize,
                                        dateOf(row, mapping), std::move(url), keyOf(row, mapping.dbNumber)));
  out.size += PrivacyService::singleSize;
}

// The one log line of a store that gives no node: which, and why. A store
// that is not there is no news.
bool unread(const std::string& path, const std::string& why) {
  if (!why.empty()) logRefused(path, why);
  return false;
}

}  // namespace

bool PrivacyFolderInfo::getDBInfo(const std::string& path, const std::string& sql, std::vector<Row>& object,
                                  const Progress& progress) {
  SQLiteUtil& db = SQLiteUtil::shareInstance();
  if (!db.openDB(path, SQLiteUtil::OpenMode::ReadOnly)) return unread(path, SQLiteUtil::lastFailure());
  auto result = db.query(sql);
  reader::postProgress(progress, path);
  const bool closed = db.closeDB(path);
  if (result.status == SQLiteUtil::QueryStatus::StoreUnreadable) return unread(path, SQLiteUtil::lastFailure());
  if (!closed) return unread(path, "it did not close");
  object = std::move(result.rows);
  return true;
}

bool PrivacyFolderInfo::readDBRows(const std::string& path, const std::string& sql,
                                   const SQLiteUtil::RowHandler& onRow, const Progress& progress) {
  SQLiteUtil& db = SQLiteUtil::shareInstance();
  if (!db.openDB(path, SQLiteUtil::OpenMode::ReadOnly)) return unread(path, SQLiteUtil::lastFailure());
  SQLiteUtil::QueryStatus status = SQLiteUtil::QueryStatus::StoreUnreadable;
  try {
    status = db.forEachRow(sql, {}, onRow);
  } catch (...) {
    db.closeDB(path);  // the session ends whatever a row's handler did
    throw;
  }
  reader::postProgress(progress, path);
  const bool closed = db.closeDB(path);
  if (status == SQLiteUtil::QueryStatus::StoreUnreadable) return unread(path, SQLiteUtil::lastFailure());
  if (!closed) return unread(path, "it did not close");
  return true;
}

PrivacyFolderInfo::EntryCollector::EntryCollector(const Mapping& mapping)
    : mapping_(mapping), icon_(platform::Bundle::imageNamed(mapping.icon)) {}

void PrivacyFolderInfo::EntryCollector::add(const RowText& row) {
  if (mapping_.cateType == BowserList::DownloadFile)
    addFileEntry(row, mapping_, icon_, out_);
  else
    addRowEntry(row, mapping_, icon_, out_);
}

PrivacyFolderInfo::Entries PrivacyFolderInfo::getCategoryInfoList(const std::vector<Row>& catetory,
                                                                  const Mapping& mapping) {
  EntryCollector entries(mapping);
  for (const auto& row : catetory)
    entries.add([&row](const std::string& name) -> std::optional<std::string> {
      const std::string* text = column(row, name);
      if (!text) return std::nullopt;
      return *text;
    });
  return entries.take();
}

}  // namespace privacy
