#pragma once
// PrivacyFolderInfo holds the browser-trace readers and the helpers they
// share. It adds no fields to FolderInfo and is never instantiated.
//
// A reader turns one browser's stores into a PrivacyTree: one kind node per
// kind it could read, whose children are the entries (one per row, saved
// login, cookie, downloaded file or storage item) with the key a cleaner needs
// in dbNumber (see trace_key.h). A store that is missing, locked, damaged or
// cut short, or that is not a regular file (a link, a pipe, a folder: see
// profile_files.h), gives no node, and one log line that says which store
// and why (none for a store that is not there); one that opens and has no
// rows gives a node without entries. A store a crashed browser left with a
// hot journal is read as the browser will show it (see sqlite_util.h).
// Readers only read: they never change or create a browser's file, nor write
// a byte beside one. No exception leaves a reader: what a store's read throws
// costs that store its nodes (one log line).
//
// What each reader reads, and in which order its kinds are filed, is its
// browser's table in kind_reads.h.
//
// Readers run on the calling (background) thread and use the shared
// SQLiteUtil one store at a time; their progress reports (a store path, or a
// label, with 0 bytes) are posted to the main queue and may arrive after the
// reader has returned.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/folder_info.h"
#include "platform/services/browser_profiles.h"
#include "privacy/privacy_service.h"
#include "privacy/sqlite_util.h"
#include "privacy/trace_time.h"

namespace privacy {

struct PrivacyFolderInfo : model::FolderInfo {
  PrivacyFolderInfo() = delete;

  using BowserList = PrivacyService::BowserList;
  using PrivacyTree = PrivacyService::PrivacyTree;
  using Progress = PrivacyService::Progress;
  using Row = SQLiteUtil::Row;

  // The Firefox profile folder, ending in "/": the one profiles.ini (or
  // installs.ini) marks as default, else the last (by name) visible folder of
  // the profiles folder whose name holds ".default". Empty when there is none,
  // or when that folder is refused (another user's, in another user's folder,
  // out of reach): no other profile is read in its place.
  struct FirefoxProfile {
    std::string path{};
    std::optional<platform::FolderIdentity> identity{};
    std::vector<platform::RefusedFolder> refused{};  // not logged here
  };
  static FirefoxProfile findFireFoxProfile();
  static std::string getFireFoxPath();

  static PrivacyTree getChromeInfoList(const Progress& progress);
  static PrivacyTree getFireFoxInfoList(const Progress& progress);
  static PrivacyTree getSafariInfoList(const Progress& progress);

  // Reads every row of `sql` from the store at `path`, opened read-only, into
  // `object`, and reports the path when the store opened. False, with
  // `object` untouched, when the store is missing, locked or damaged (each
  // but a missing one logged with its reason). A statement that does not fit
  // the store (no such table) reads no rows.
  static bool getDBInfo(const std::string& path, const std::string& sql, std::vector<Row>& object,
                        const Progress& progress);

  // Reads the rows of `sql` as getDBInfo does, handing each one to `onRow` as
  // it is read instead of keeping it. False, after handing out the rows read
  // so far, when the store is missing, locked or damaged: the caller drops
  // what it made of them.
  static bool readDBRows(const std::string& path, const std::string& sql, const SQLiteUtil::RowHandler& onRow,
                         const Progress& progress);

  // How rows become entries.
  struct Mapping {
    BowserList cateType = BowserList::Visit;  // picks the mapping: DownloadFile rows name files
    std::string nameORPath{};  // column of the entry's name, or of the file's path
    std::string timeString{};  // column of the stored time; empty: the rows have none
    TimeBase timeBase = kUnixSeconds;
    std::string icon{};                   // bundle image of every entry
    std::vector<std::string> dbNumber{};  // key columns; several make a composite key
    std::string address{};                // KeyWord: column of the web address
  };
  struct Entries {
    std::vector<model::FolderInfoPtr> files;
    int64_t size = 0;  // what the kind node shows
  };
  static Entries getCategoryInfoList(const std::vector<Row>& catetory, const Mapping& mapping);

  // A row as the mappings read it: a column's text, or nothing when the row
  // has no such column.
  using RowText = std::function<std::optional<std::string>(const std::string& column)>;

  // What getCategoryInfoList does, one row at a time.
  class EntryCollector {
   public:
    explicit EntryCollector(const Mapping& mapping);
    void add(const RowText& row);
    Entries take() { return std::move(out_); }

   private:
    const Mapping& mapping_;
    platform::IconRef icon_;
    Entries out_;
  };
};

}  // namespace privacy
