#include "duplicates/hashed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace duplicates {
namespace {

// Sequential reads of files already in the page cache: a large chunk keeps
// the syscalls few; one per thread, reused.
constexpr size_t kChunk = 128 * 1024;

uint8_t* chunkBuffer(int which) {
  thread_local std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kChunk), std::vector<uint8_t>(kChunk)};
  return buffers[which].data();
}

// The C library's fstat goes through fstatat with an empty path, which costs
// a path copy per call; thousands of files are opened here.
int statOpened(int fd, struct stat& st) {
#ifdef SYS_fstat
  return static_cast<int>(::syscall(SYS_fstat, fd, &st));
#else
  return ::fstat(fd, &st);
#endif
}

// Non-blocking so that a pipe put in a file's place cannot stall the queue.
int openForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW); }

}  // namespace

platform::Md5& threadMd5() {
  thread_local platform::Md5 md5;
  return md5;
}

HashedFile::HashedFile(const std::string& path) {
  platform::UniqueFd fd(openForReading(path.c_str()));
  if (!fd.valid()) return;
  struct stat st {};
  if (statOpened(fd.get(), st) != 0 || !S_ISREG(st.st_mode)) return;
  identity_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  knownSize_ = static_cast<int64_t>(st.st_size);
  fd_ = std::move(fd);
}

HashedFile::HashedFile(const char* path, const platform::FileIdentity& identity, int64_t size)
    : fd_(openForReading(path)), identity_(identity), knownSize_(size) {}

bool HashedFile::reopen(const std::string& path) {
  const platform::FileIdentity first = identity_;
  HashedFile again(path);
  if (!again.isOpen() || !(again.identity_ == first)) return false;
  fd_ = std::move(again.fd_);
  return true;
}

int64_t HashedFile::readAt(uint8_t* buffer, size_t length, uint64_t offset) {
  // A regular file gives fewer bytes than asked only at its end, so one call
  // is enough (a small file would otherwise cost a second one that reads 0).
  for (;;) {
    const ssize_t n = ::pread(fd_.get(), buffer, length, static_cast<off_t>(offset));
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

int64_t HashedFile::readHead(uint8_t* buffer, size_t capacity, bool& wholeFile) {
  wholeFile = false;
  if (!isOpen()) return -1;
  const int64_t got = readAt(buffer, capacity, 0);
  if (got < 0) return -1;
  if (static_cast<size_t>(got) < capacity) {
    wholeFile = true;
  } else if (knownSize_ > got) {
    wholeFile = false;  // more followed when it was opened; the digest reads it all
  } else {
    uint8_t probe;
    const int64_t more = readAt(&probe, 1, capacity);
    if (more < 0) return -1;
    wholeFile = more == 0;
  }
  return got;
}

std::optional<platform::Md5::Digest> HashedFile::digest() {
  if (!isOpen()) return std::nullopt;
  platform::Md5& md5 = threadMd5();
  md5.reset();
  uint8_t* buffer = chunkBuffer(0);
  for (uint64_t offset = 0;;) {
    const int64_t n = readAt(buffer, kChunk, offset);
    if (n < 0) return std::nullopt;
    md5.update(buffer, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < kChunk) return md5.finish();
    offset += static_cast<uint64_t>(n);
  }
}

bool HashedFile::sameContent(HashedFile& other) {
  if (!isOpen() || !other.isOpen()) return false;
  uint8_t* mine = chunkBuffer(0);
  uint8_t* theirs = chunkBuffer(1);
  for (uint64_t offset = 0;;) {
    const int64_t n = readAt(mine, kChunk, offset);
    const int64_t m = other.readAt(theirs, kChunk, offset);
    if (n < 0 || m < 0 || n != m) return false;
    if (std::memcmp(mine, theirs, static_cast<size_t>(n)) != 0) return false;
    if (static_cast<size_t>(n) < kChunk) return true;
    offset += static_cast<uint64_t>(n);
  }
}

}  // namespace duplicates
