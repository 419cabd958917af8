#pragma once
// The overwrite behind the shred operation: every byte of one file rewritten
// once, in place, with pseudo-random bytes, before the file is removed.
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace helper {

// Answers of shred_file. Only kShredDone is a success.
inline constexpr int kShredOpenFailed = 0;
inline constexpr int kShredDone = 1;
inline constexpr int kShredBlockWriteFailed = 10;
inline constexpr int kShredTailWriteFailed = 20;
inline constexpr int kShredSyncFailed = 30;
// The file has other names, whose content the overwrite would destroy too.
inline constexpr int kShredHasOtherNames = 40;

inline constexpr size_t kShredPatternSize = 0x100000;  // 1 MiB

// The C library's rand() modulo 256.
int rand_byte();

// Overwrites the entry `name` of `folder`: one 1 MiB pattern of rand_byte()
// values written over each whole block, then the tail continuing the sequence,
// then flushed to the disk. Only a regular file is touched, reached without
// following a link, never created or truncated, only when the file opened
// is the one that was checked (same device and inode), and only when this is
// its one name (a link count of 1). `shredded` receives
// that file's status. Prints the pass line on standard output once the file
// is open.
int shred_file(int folder, const std::string& name, struct stat* shredded = nullptr);

}  // namespace helper
