#include "privacy/profile_leveldb_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/log_util.h"
#include "platform/fs/no_follow_fs.h"
#include "privacy/profile_files.h"

namespace privacy {
namespace {

using leveldb::Slice;
using leveldb::Status;

// Every open of a profile file: never through a link at its end, never
// waiting on a pipe, never becoming our terminal, closed across exec.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// Files this environment makes are the user's own, as the rest of a profile.
constexpr mode_t kNewFileMode = 0600;

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!std::isdigit(c)) return false;
  return true;
}

// Whether LevelDB names one of its own files so: the ones it reads, writes,
// renames or removes.
bool isLevelDbFile(std::string_view name) {
  if (name == "CURRENT" || name == "LOCK" || name == "LOG" || name == "LOG.old") return true;
  if (name.starts_with("MANIFEST-")) return allDigits(name.substr(9));
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || !allDigits(name.substr(0, dot))) return false;
  const std::string_view suffix = name.substr(dot + 1);
  return suffix == "log" || suffix == "ldb" || suffix == "sst" || suffix == "dbtmp";
}

Status ioError(const std::string& path, int error) { return Status::IOError(path, std::strerror(error)); }

class SequentialEntry final : public leveldb::SequentialFile {
 public:
  SequentialEntry(platform::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Status Read(size_t n, Slice* result, char* scratch) override {
    for (;;) {
      const ssize_t got = ::read(fd_.get(), scratch, n);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return ioError(path_, errno);
      *result = Slice(scratch, static_cast<size_t>(got));
      return Status::OK();
    }
  }

  Status Skip(uint64_t n) override {
    if (::lseek(fd_.get(), static_cast<off_t>(n), SEEK_CUR) < 0) return ioError(path_, errno);
    return Status::OK();
  }

 private:
  platform::UniqueFd fd_;
  std::string path_;
};

class RandomAccessEntry final : public leveldb::RandomAccessFile {
 public:
  RandomAccessEntry(platform::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Status Read(uint64_t offset, size_t n, Slice* result, char* scratch) const override {
    for (;;) {
      const ssize_t got = ::pread(fd_.get(), scratch, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        *result = Slice(scratch, 0);
        return ioError(path_, errno);
      }
      *result = Slice(scratch, static_cast<size_t>(got));
      return Status::OK();
    }
  }

 private:
  platform::UniqueFd fd_;
  std::string path_;
};

// Written through at once: LevelDB flushes and syncs at the points it needs,
// and the records edited here are few.
class WritableEntry final : public leveldb::WritableFile {
 public:
  WritableEntry(platform::UniqueFd fd, std::string path, int folder, bool isManifest)
      : fd_(std::move(fd)), path_(std::move(path)), folder_(folder), isManifest_(isManifest) {}

  Status Append(const Slice& data) override {
    const char* at = data.data();
    size_t left = data.size();
    while (left > 0) {
      const ssize_t put = ::write(fd_.get(), at, left);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return ioError(path_, errno);
      at += put;
      left -= static_cast<size_t>(put);
    }
    return Status::OK();
  }

  Status Close() override {
    const int error = fd_.reset();
    return error == 0 ? Status::OK() : ioError(path_, error);
  }

  Status Flush() override { return Status::OK(); }

  // A new manifest is named by CURRENT only once it is on disk, with the
  // folder entry that holds it.
  Status Sync() override {
    if (::fdatasync(fd_.get()) != 0) return ioError(path_, errno);
    if (isManifest_ && ::fsync(folder_) != 0) return ioError(path_, errno);
    return Status::OK();
  }

 private:
  platform::UniqueFd fd_;
  std::string path_;
  int folder_;  // the environment's, which outlives every file
  bool isManifest_;
};

class EntryLock final : public leveldb::FileLock {
 public:
  explicit EntryLock(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }

 private:
  platform::UniqueFd fd_;
};

// LevelDB's info log, one line of our log per message.
class InfoLog final : public leveldb::Logger {
 public:
  explicit InfoLog(std::string path) : prefix_("leveldb " + std::move(path) + ": ") {}

  void Logv(const char* format, std::va_list ap) override {
    std::va_list sizing;
    va_copy(sizing, ap);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0) return;
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, ap);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    platform::LogUtil::log(prefix_ + text, __FILE__, __func__, __LINE__);
  }

 private:
  std::string prefix_;
};

struct flock wholeFileLock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long
  return lock;
}

}  // namespace

ProfileLevelDbEnv::ProfileLevelDbEnv(const std::string& path)
    : leveldb::EnvWrapper(leveldb::Env::Default()), path_(path) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  logger_ = std::make_unique<InfoLog>(path_);
  if (path_.empty() || path_.find('\0') != std::string::npos) {
    folderState_ = FolderState::Refused;
    logRefused(path_, "not a path");
    return;
  }
  openFolder(AT_FDCWD, path_);
}

ProfileLevelDbEnv::ProfileLevelDbEnv(int parentFd, const std::string& name, const std::string& path)
    : leveldb::EnvWrapper(leveldb::Env::Default()), path_(path) {
  logger_ = std::make_unique<InfoLog>(path_);
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    folderState_ = FolderState::Refused;
    logRefused(path_, "not a folder name");
    return;
  }
  openFolder(parentFd, name);
}

void ProfileLevelDbEnv::openFolder(int parentFd, const std::string& name) {
  folder_ = platform::UniqueFd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags));
  if (folder_.valid()) {
    folderState_ = FolderState::Open;
    return;
  }
  const int error = errno;
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;  // Absent
    folderState_ = FolderState::Refused;
    logRefused(path_, std::strerror(errno));
    return;
  }
  folderState_ = FolderState::Refused;
  logRefused(path_, S_ISDIR(st.st_mode) ? std::strerror(error) : fileKind(st.st_mode));
}

ProfileLevelDbEnv::~ProfileLevelDbEnv() = default;

std::optional<std::string> ProfileLevelDbEnv::refusal() const {
  if (folderState_ != FolderState::Open) return "not an open folder";
  std::vector<std::string> names;
  if (const int error = listNames(names)) return std::string("not listed: ") + std::strerror(error);
  for (const std::string& name : names) {
    if (!isLevelDbFile(name)) continue;
    struct stat st {};
    if (::fstatat(folder_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone since listed
      return name + ": " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return name + " is " + fileKind(st.st_mode);
  }

  // The browser holds the lock while it runs. Asked of the kernel, which
  // answers for every process's record and open-file locks, this one's too.
  platform::UniqueFd lockFile(::openat(folder_.get(), "LOCK", O_RDONLY | kOpenFlags));
  if (!lockFile.valid())
    return errno == ENOENT ? std::nullopt : std::optional(std::string("LOCK: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(lockFile.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string("LOCK is ") + fileKind(st.st_mode);
  struct flock probe = wholeFileLock(F_WRLCK);
  if (::fcntl(lockFile.get(), F_OFD_GETLK, &probe) != 0) return std::string("LOCK not tested: ") + std::strerror(errno);
  if (probe.l_type == F_UNLCK) return std::nullopt;
  if (probe.l_pid > 0) return "held by process " + std::to_string(probe.l_pid);
  return "held by another program";
}

void ProfileLevelDbEnv::removeLockItMade() {
  if (!madeLock_) return;
  madeLock_ = false;
  ::unlinkat(folder_.get(), "LOCK", 0);
}

int ProfileLevelDbEnv::listNames(std::vector<std::string>& names) const {
  // A descriptor of its own: the folder's is listed again and again.
  platform::UniqueFd listing(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return errno;
  return platform::nofollow::listFolder(listing.get(), names);
}

std::optional<std::string> ProfileLevelDbEnv::entryOf(const std::string& name) const {
  if (folderState_ != FolderState::Open || name.size() <= path_.size() + 1) return std::nullopt;
  if (name.compare(0, path_.size(), path_) != 0 || name[path_.size()] != '/') return std::nullopt;
  std::string entry = name.substr(path_.size() + 1);
  if (entry == "." || entry == ".." || entry.find('/') != std::string::npos || entry.find('\0') != std::string::npos)
    return std::nullopt;
  return entry;
}

leveldb::Status ProfileLevelDbEnv::openEntry(const std::string& name, int flags, platform::UniqueFd* fd) const {
  const auto entry = entryOf(name);
  if (!entry) return Status::InvalidArgument(name, "not a file of the database folder");
  platform::UniqueFd opened(::openat(folder_.get(), entry->c_str(), flags | kOpenFlags, kNewFileMode));
  if (!opened.valid()) {
    const int error = errno;
    if (error == ENOENT) return Status::NotFound(name);
    struct stat st {};
    if (::fstatat(folder_.get(), entry->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
      return Status::IOError(name, fileKind(st.st_mode));
    return ioError(name, error);
  }
  struct stat st {};
  if (::fstat(opened.get(), &st) != 0) return ioError(name, errno);
  if (!S_ISREG(st.st_mode)) return Status::IOError(name, fileKind(st.st_mode));
  *fd = std::move(opened);
  return Status::OK();
}

leveldb::Status ProfileLevelDbEnv::NewSequentialFile(const std::string& name, leveldb::SequentialFile** result) {
  *result = nullptr;
  platform::UniqueFd fd;
  if (Status s = openEntry(name, O_RDONLY, &fd); !s.ok()) return s;
  *result = new SequentialEntry(std::move(fd), name);
  return Status::OK();
}

leveldb::Status ProfileLevelDbEnv::NewRandomAccessFile(const std::string& name, leveldb::RandomAccessFile** result) {
  *result = nullptr;
  platform::UniqueFd fd;
  if (Status s = openEntry(name, O_RDONLY, &fd); !s.ok()) return s;
  *result = new RandomAccessEntry(std::move(fd), name);
  return Status::OK();
}

leveldb::Status ProfileLevelDbEnv::NewWritableFile(const std::string& name, leveldb::WritableFile** result) {
  *result = nullptr;
  platform::UniqueFd fd;
  // Emptied only once it is known to be a regular file.
  if (Status s = openEntry(name, O_WRONLY | O_CREAT, &fd); !s.ok()) return s;
  if (::ftruncate(fd.get(), 0) != 0) return ioError(name, errno);
  const bool isManifest = entryOf(name)->starts_with("MANIFEST-");
  *result = new WritableEntry(std::move(fd), name, folder_.get(), isManifest);
  return Status::OK();
}

// Only asked for when LevelDB reuses its logs, which it is never told to.
leveldb::Status ProfileLevelDbEnv::NewAppendableFile(const std::string& name, leveldb::WritableFile** result) {
  *result = nullptr;
  return Status::NotSupported(name, "not appended to");
}

bool ProfileLevelDbEnv::FileExists(const std::string& name) {
  const auto entry = entryOf(name);
  struct stat st {};
  return entry && ::fstatat(folder_.get(), entry->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

leveldb::Status ProfileLevelDbEnv::GetChildren(const std::string& dir, std::vector<std::string>* result) {
  result->clear();
  if (folderState_ != FolderState::Open || dir != path_) return Status::InvalidArgument(dir, "not the database folder");
  if (const int error = listNames(*result)) return ioError(dir, error);
  return Status::OK();
}

leveldb::Status ProfileLevelDbEnv::RemoveFile(const std::string& name) {
  const auto entry = entryOf(name);
  if (!entry) return Status::InvalidArgument(name, "not a file of the database folder");
  if (::unlinkat(folder_.get(), entry->c_str(), 0) != 0) return ioError(name, errno);
  return Status::OK();
}

// The folder is the browser's: never made here.
leveldb::Status ProfileLevelDbEnv::CreateDir(const std::string& dir) {
  return Status::NotSupported(dir, "no folder is made in a profile");
}

leveldb::Status ProfileLevelDbEnv::RemoveDir(const std::string& dir) {
  return Status::NotSupported(dir, "no folder is removed from a profile");
}

leveldb::Status ProfileLevelDbEnv::GetFileSize(const std::string& name, uint64_t* size) {
  *size = 0;
  const auto entry = entryOf(name);
  if (!entry) return Status::InvalidArgument(name, "not a file of the database folder");
  struct stat st {};
  if (::fstatat(folder_.get(), entry->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ioError(name, errno);
  if (!S_ISREG(st.st_mode)) return Status::IOError(name, fileKind(st.st_mode));
  *size = static_cast<uint64_t>(st.st_size);
  return Status::OK();
}

// A rename works on the names themselves: a link is moved or replaced, never followed.
leveldb::Status ProfileLevelDbEnv::RenameFile(const std::string& from, const std::string& to) {
  const auto source = entryOf(from);
  const auto target = entryOf(to);
  if (!source || !target) return Status::InvalidArgument(from, "not a file of the database folder");
  if (::renameat(folder_.get(), source->c_str(), folder_.get(), target->c_str()) != 0) return ioError(from, errno);
  return Status::OK();
}

// An open-file lock: it conflicts with the record lock a browser's LevelDB
// takes, from any process, this one included, and no other descriptor's
// close in this process lets it go.
leveldb::Status ProfileLevelDbEnv::LockFile(const std::string& name, leveldb::FileLock** lock) {
  *lock = nullptr;
  platform::UniqueFd fd;
  Status opened = openEntry(name, O_RDWR, &fd);
  bool made = false;
  if (opened.IsNotFound()) {
    opened = openEntry(name, O_RDWR | O_CREAT | O_EXCL, &fd);
    made = opened.ok();
  }
  if (!opened.ok()) return opened;
  struct flock request = wholeFileLock(F_WRLCK);
  if (::fcntl(fd.get(), F_OFD_SETLK, &request) != 0) {
    // Someone took it between our look and this call: theirs now, left as it is.
    if (errno == EAGAIN || errno == EACCES) return Status::IOError(name, "held by another program");
    return ioError(name, errno);
  }
  madeLock_ = madeLock_ || made;
  *lock = new EntryLock(std::move(fd));
  return Status::OK();
}

leveldb::Status ProfileLevelDbEnv::UnlockFile(leveldb::FileLock* lock) {
  const std::unique_ptr<EntryLock> held(static_cast<EntryLock*>(lock));
  struct flock release = wholeFileLock(F_UNLCK);
  if (::fcntl(held->fd(), F_OFD_SETLK, &release) != 0) return ioError("LOCK", errno);
  return Status::OK();
}

leveldb::Status ProfileLevelDbEnv::GetTestDirectory(std::string* path) {
  path->clear();
  return Status::NotSupported("no test folder");
}

// Asked for only when no info log is given; still never a file in the profile.
leveldb::Status ProfileLevelDbEnv::NewLogger(const std::string& name, leveldb::Logger** result) {
  (void)name;
  *result = new InfoLog(path_);
  return Status::OK();
}

}  // namespace privacy
