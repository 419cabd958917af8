#pragma once
// The LevelDB environment through which the Privacy module opens a browser's
// LevelDB folder (the download database). LevelDB's own environment opens its
// files by path, following links and waiting on pipes, creates a folder it is
// pointed at and writes its info log ("LOG") beside the data; a profile
// folder belongs to the browser and may hold anything. This one works inside
// one folder only, held open by a descriptor: every file is opened relative
// to it, without following a link in its own name and without waiting, and
// is used only when it is a regular file; nothing outside the folder is
// reached, no folder is made or removed, and LevelDB's info log goes to our
// log, never into the profile.
//
// Created by the code that opens the database, for that one database; it
// must outlive the leveldb::DB opened through it (LevelDB's background work
// calls it until the DB is deleted). Scheduling, threads and the clock are
// LevelDB's own.
#include <leveldb/env.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"

namespace privacy {

class ProfileLevelDbEnv final : public leveldb::EnvWrapper {
 public:
  enum class FolderState {
    Absent,  // nothing at the path
    Open,
    Refused,  // something other than a folder (a link, a file...): logged
  };

  // Opens the folder at `path`; a link at its end is not followed. The
  // database's name for LevelDB is `path` itself.
  explicit ProfileLevelDbEnv(const std::string& path);
  // Opens the folder `name` (one component) in the folder open at `parentFd`;
  // `path` is the database's name for LevelDB and the logs.
  ProfileLevelDbEnv(int parentFd, const std::string& name, const std::string& path);
  ~ProfileLevelDbEnv() override;

  FolderState folder() const { return folderState_; }
  const std::string& path() const { return path_; }

  // Why the database must not be opened now, or nothing: one of LevelDB's
  // files there is not a regular file, or another program (the browser)
  // holds the database's lock. Looks without opening anything for writing
  // and without taking the lock.
  std::optional<std::string> refusal() const;

  // For leveldb::Options::info_log: LevelDB's messages, to our log.
  leveldb::Logger* infoLog() const { return logger_.get(); }

  // Removes the lock file when this environment made it (the folder had
  // none), so an open that failed leaves the folder as it found it.
  void removeLockItMade();

  leveldb::Status NewSequentialFile(const std::string& name, leveldb::SequentialFile** result) override;
  leveldb::Status NewRandomAccessFile(const std::string& name, leveldb::RandomAccessFile** result) override;
  leveldb::Status NewWritableFile(const std::string& name, leveldb::WritableFile** result) override;
  leveldb::Status NewAppendableFile(const std::string& name, leveldb::WritableFile** result) override;
  bool FileExists(const std::string& name) override;
  leveldb::Status GetChildren(const std::string& dir, std::vector<std::string>* result) override;
  leveldb::Status RemoveFile(const std::string& name) override;
  leveldb::Status CreateDir(const std::string& dir) override;
  leveldb::Status RemoveDir(const std::string& dir) override;
  leveldb::Status GetFileSize(const std::string& name, uint64_t* size) override;
  leveldb::Status RenameFile(const std::string& from, const std::string& to) override;
  leveldb::Status LockFile(const std::string& name, leveldb::FileLock** lock) override;
  leveldb::Status UnlockFile(leveldb::FileLock* lock) override;
  leveldb::Status GetTestDirectory(std::string* path) override;
  leveldb::Status NewLogger(const std::string& name, leveldb::Logger** result) override;

 private:
  // The names in the folder; 0 or the errno of a failure.
  int listNames(std::vector<std::string>& names) const;
  // The name of a file directly in the folder that `name` (as LevelDB builds
  // it: the database's name, "/", the file's name) stands for, or nothing.
  std::optional<std::string> entryOf(const std::string& name) const;
  // Opens the folder `name` of the folder open at `parentFd` (AT_FDCWD: a
  // path), a link at its end not followed; logs a refusal.
  void openFolder(int parentFd, const std::string& name);
  // Opens an entry of the folder as described above; the error otherwise.
  leveldb::Status openEntry(const std::string& name, int flags, platform::UniqueFd* fd) const;

  std::string path_;
  platform::UniqueFd folder_;
  FolderState folderState_ = FolderState::Absent;
  std::unique_ptr<leveldb::Logger> logger_;
  bool madeLock_ = false;
};

}  // namespace privacy
