#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/core/unique_fd.h"

namespace platform {
namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The written file has `mode`, or an existing file's own with `keepMode`.
bool replaceFile(const std::string& path, std::string_view bytes, mode_t mode, bool keepMode, bool mustExist) {
  struct stat old {};
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  if (!exists && mustExist) return false;

  std::string temporary = path + ".XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) return false;
  const mode_t finalMode = exists && keepMode ? old.st_mode & 07777 : mode;
  const bool keptAttributes = ::fchmod(fd.get(), finalMode) == 0 &&
                              (!exists || ::fchown(fd.get(), old.st_uid, old.st_gid) == 0);
  const bool written = keptAttributes && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 &&
                       fd.reset() == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself survives a crash once the folder is synced.
  UniqueFd folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return true;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t newFileMode, bool mustExist) {
  return replaceFile(path, bytes, newFileMode, /*keepMode=*/true, mustExist);
}

bool writePrivateFileAtomically(const std::string& path, std::string_view bytes) {
  return replaceFile(path, bytes, 0600, /*keepMode=*/false, /*mustExist=*/false);
}

bool makePrivateFolder(const std::string& folder) {
  if (folder.empty()) return false;
  // What is missing is created top down, private from the start.
  std::string path;
  size_t from = folder.front() == '/' ? 1 : 0;
  if (from == 1) path = "/";
  while (from <= folder.size()) {
    const size_t slash = std::min(folder.find('/', from), folder.size());
    const std::string part = folder.substr(from, slash - from);
    from = slash + 1;
    if (part.empty()) continue;
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // The folder itself: opened without following a link, then set.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & 07777) == 0700 || ::fchmod(fd.get(), 0700) == 0;
}

}  // namespace platform
