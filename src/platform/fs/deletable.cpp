#include "platform/fs/deletable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isDeletableFile(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed == "/") return false;

  struct stat item {};
  if (lstat(trimmed.c_str(), &item) != 0) return false;

  const size_t slash = trimmed.rfind('/');
  const std::string parent = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
  struct stat dir {};
  if (stat(parent.c_str(), &dir) != 0) return false;
  // Effective ids, as the unlink will be checked; EROFS answers here too.
  if (faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;

  if ((dir.st_mode & S_ISVTX) == 0) return true;
  uid_t me = geteuid();
  return me == 0 || item.st_uid == me || dir.st_uid == me;
}

}  // namespace platform
