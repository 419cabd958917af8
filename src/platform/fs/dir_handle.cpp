#include "platform/fs/dir_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

void DirCloser::operator()(DIR* dir) const { closedir(dir); }

DirHandle openDirectoryNoFollow(int atFd, const char* name) {
  const int fd = openat(atFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int saved = errno;
    close(fd);
    errno = saved;
  }
  return DirHandle(dir);
}

}  // namespace platform::fs
