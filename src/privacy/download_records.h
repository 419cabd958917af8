#pragma once
// Chromium's download database: a LevelDB folder ("shared_proto_db" in the
// profile) from which the browser restores its downloads at start. A download
// removed from the History store alone comes back from it, so a download
// clean removes its record here too.
//
// A record is keyed "<number>_download,<guid>", the guid being that of the
// History store's `downloads` row. The database is opened for editing only
// when nobody holds it (LevelDB's own lock: a running browser keeps it) and
// every file LevelDB would use there is a regular file; it is opened through
// ProfileLevelDbEnv, so it is reached by no other path, and a database that is
// refused or fails to open is left byte for byte as it was. It is also left
// as it was when a record of a download to remove has a key of any other form.
#include <memory>
#include <string>
#include <vector>

namespace leveldb {
class DB;
}

namespace privacy {

class ProfileLevelDbEnv;
struct ProfileFolder;

class DownloadRecords {
 public:
  enum class OpenStatus {
    Absent,  // nothing at the path: no record to remove
    Opened,
    Failed,  // something there that does not open (held, damaged, not a folder,
             // a link, pipe or folder in a file's place): logged
  };

  DownloadRecords();
  ~DownloadRecords();
  DownloadRecords(const DownloadRecords&) = delete;
  DownloadRecords& operator=(const DownloadRecords&) = delete;

  // Opens the database folder `name` of the open `profile` (never created; a
  // link is not followed) and holds its lock until destroyed. Never waits on
  // what is there.
  OpenStatus open(const ProfileFolder& profile, const std::string& name);

  // Removes the records of the downloads with these guids (compared without
  // case) in one synced write. True when that write went through or nothing
  // was to be removed (not open: nothing at the path); false, with nothing
  // removed, when a key of an unknown form names one of them or the write fails.
  bool removeDownloads(const std::vector<std::string>& guids);

 private:
  std::unique_ptr<ProfileLevelDbEnv> env_;  // outlives db_
  std::unique_ptr<leveldb::DB> db_;
};

}  // namespace privacy
