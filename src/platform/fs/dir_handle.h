#pragma once
// An open directory stream that closes itself, opened without following a
// symbolic link: what the walkers list folders through.
#include <dirent.h>

#include <memory>

namespace platform::fs {

struct DirCloser {
  void operator()(DIR* dir) const;
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Opens the folder `name` (relative to the open folder `atFd`, or AT_FDCWD)
// for listing; null with errno set when it cannot be, a link included.
DirHandle openDirectoryNoFollow(int atFd, const char* name);

}  // namespace platform::fs
