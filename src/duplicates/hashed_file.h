#pragma once
// HashedFile: one file of a size bucket, opened once for the whole hashing
// stage. The screen reads its first block, and the same descriptor later
// gives its digest or compares it with another file, by positioned reads
// from its first byte, so what is digested is the file as it is then (a file
// that grew since the screen is digested whole). Owned by one bucket task;
// not shared between threads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/unique_fd.h"
#include "platform/media/md5.h"

namespace duplicates {

// One digest context per thread, reused from file to file (making one per
// file costs an allocation and a library set-up each time).
platform::Md5& threadMd5();

class HashedFile {
 public:
  // Opens the regular file at `path`; a link, a folder, a device or a pipe is
  // refused, as is a file that cannot be opened for reading.
  explicit HashedFile(const std::string& path);
  // Opens a file of a size bucket that the walk saw as a regular file of
  // `identity` and `size`, without asking about it again (one call fewer per
  // file). A link at the path is still refused at open; a folder, a pipe or a
  // socket swapped in since fails at open or at the first read, so it is
  // never part of a group either. Should a file have been swapped for
  // another name of a bucket file since the walk, the two show as copies:
  // removing one frees nothing, but loses nothing either.
  HashedFile(const char* path, const platform::FileIdentity& identity, int64_t size);

  bool isOpen() const { return fd_.valid(); }
  const platform::FileIdentity& identity() const { return identity_; }

  // Reads the first `capacity` bytes (fewer when the file is shorter) into
  // `buffer`: the count, or -1 on a read error. `wholeFile` tells whether
  // that was all of the file.
  int64_t readHead(uint8_t* buffer, size_t capacity, bool& wholeFile);

  // The MD5 of the whole content, first byte to end; absent on a read error.
  std::optional<platform::Md5::Digest> digest();

  // Byte for byte the same content; false when either cannot be read.
  bool sameContent(HashedFile& other);

  // Lets go of the descriptor (reopen() takes it again).
  void close() { fd_.reset(); }
  // Opens `path` again; false unless it is still the file first opened.
  bool reopen(const std::string& path);

 private:
  // Reads up to `length` bytes from `offset`: the count (short only at the
  // end), or -1 on an error.
  int64_t readAt(uint8_t* buffer, size_t length, uint64_t offset);

  platform::UniqueFd fd_;
  platform::FileIdentity identity_;
  // The size when opened (or when walked): only a hint that more follows the
  // first block; the reads themselves decide where the file ends.
  int64_t knownSize_ = 0;
};

}  // namespace duplicates
