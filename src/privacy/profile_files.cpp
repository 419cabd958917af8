#include "privacy/profile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/core/log_util.h"

namespace privacy {
namespace {

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

bool isPath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

bool isOneName(const std::string& name) {
  return isPath(name) && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::string fileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a file";
}

void logRefused(const std::string& path, const std::string& why) {
  platform::LogUtil::log("left alone: " + path + " (" + why + ")", __FILE__, __func__, __LINE__);
}

ProfileFolder openProfileFolder(const std::string& folder) {
  ProfileFolder out;
  auto refuse = [&out](std::string why) {
    out.state = ProfileFileState::Refused;
    out.why = std::move(why);
    return std::move(out);
  };
  if (!isPath(folder) || folder.front() != '/') return refuse("not a path");
  char buffer[PATH_MAX];
  if (::realpath(folder.c_str(), buffer) == nullptr) {
    if (isMissing(errno)) return out;
    return refuse(std::strerror(errno));
  }
  // O_PATH: a folder the user may pass through but not list still opens, as
  // it would on the way to a file.
  platform::UniqueFd fd(::open(buffer, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    struct stat st {};
    if (error == ENOTDIR && ::lstat(buffer, &st) == 0) return refuse(fileKind(st.st_mode) + ", not a folder");
    if (isMissing(error)) return out;
    return refuse(std::strerror(error));
  }
  out.state = ProfileFileState::Regular;
  out.fd = std::move(fd);
  out.path = buffer;
  return out;
}

ProfileFolder openScannedProfile(const std::string& path, const std::optional<platform::FolderIdentity>& identity) {
  ProfileFolder out;
  auto refuse = [&out](std::string why) {
    out.state = ProfileFileState::Refused;
    out.why = std::move(why);
    return std::move(out);
  };
  if (!identity || !isPath(path) || path.front() != '/') return refuse("no folder of the user's was there at the scan");
  // The real path the scan read: a link at its end now is not that folder.
  platform::UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid()) {
    const int error = errno;
    if (::lstat(path.c_str(), &st) != 0) return refuse(isMissing(errno) ? "gone since the scan" : std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return refuse(fileKind(st.st_mode) + " since the scan, no longer the folder it read");
    return refuse(std::strerror(error));
  }
  if (::fstat(fd.get(), &st) != 0) return refuse(std::strerror(errno));
  if (st.st_dev != identity->device || st.st_ino != identity->inode)
    return refuse("another folder than the one the scan read");
  if (st.st_uid != identity->owner || st.st_uid != ::geteuid()) return refuse("it belongs to another user now");
  out.state = ProfileFileState::Regular;
  out.fd = std::move(fd);
  out.path = path;
  return out;
}

ProfileFolder openFolderIn(const ProfileFolder& folder, const std::string& relative) {
  ProfileFolder out;
  if (folder.state != ProfileFileState::Regular) return out;
  int at = folder.fd.get();
  platform::UniqueFd current;
  size_t from = 0;
  while (from <= relative.size()) {
    const size_t slash = std::min(relative.find('/', from), relative.size());
    const std::string part = relative.substr(from, slash - from);
    from = slash + 1;
    if (part.empty()) continue;
    if (!isOneName(part)) {
      out.state = ProfileFileState::Refused;
      out.why = "not a path";
      return out;
    }
    platform::UniqueFd next(::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      const int error = errno;
      struct stat st {};
      if (isMissing(error) && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return out;
      out.state = ProfileFileState::Refused;
      out.why = ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)
                    ? fileKind(st.st_mode) + ", not a folder"
                    : std::strerror(error);
      return out;
    }
    current = std::move(next);
    at = current.get();
  }
  if (!current.valid()) current = platform::UniqueFd(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) {
    out.state = ProfileFileState::Refused;
    out.why = std::strerror(errno);
    return out;
  }
  out.state = ProfileFileState::Regular;
  out.fd = std::move(current);
  out.path = relative.empty() ? folder.path : folder.path + "/" + relative;
  return out;
}

std::optional<std::string> nameIn(const ProfileFolder& folder, const std::string& path) {
  if (folder.state != ProfileFileState::Regular || folder.path.empty()) return std::nullopt;
  const std::string prefix = folder.path == "/" ? folder.path : folder.path + "/";
  if (!path.starts_with(prefix)) return std::nullopt;
  std::string name = path.substr(prefix.size());
  if (!isOneName(name)) return std::nullopt;
  return name;
}

std::string pathThrough(int folderFd, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
}

ProfileFile openFileAt(int folderFd, const std::string& name) {
  ProfileFile file;
  auto refuse = [&file](std::string why) {
    file.state = ProfileFileState::Refused;
    file.why = std::move(why);
    return std::move(file);
  };
  if (!isOneName(name)) return refuse("not a file name");
  // O_NONBLOCK: opening a pipe returns at once instead of waiting for a writer.
  platform::UniqueFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!fd.valid()) {
    const int error = errno;
    if (isMissing(error)) return file;
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
      return refuse(fileKind(st.st_mode));
    return refuse(std::strerror(error));
  }
  if (::fstat(fd.get(), &st) != 0) return refuse(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refuse(fileKind(st.st_mode));
  file.state = ProfileFileState::Regular;
  file.size = st.st_size;
  file.fd = std::move(fd);
  return file;
}

ProfileFile openProfileFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (!isPath(path) || slash == std::string::npos) {
    logRefused(path, "not a path");
    return {.state = ProfileFileState::Refused, .why = "not a path"};
  }
  ProfileFolder folder = openProfileFolder(slash == 0 ? std::string("/") : path.substr(0, slash));
  if (folder.state == ProfileFileState::Missing) return {};
  if (folder.state == ProfileFileState::Refused) {
    logRefused(path, "its folder: " + folder.why);
    return {.state = ProfileFileState::Refused, .why = "its folder: " + folder.why};
  }
  ProfileFile file = openFileAt(folder.fd.get(), path.substr(slash + 1));
  if (file.state == ProfileFileState::Refused) logRefused(path, file.why);
  return file;
}

namespace {

std::optional<std::string> readOpenFile(ProfileFile file, const std::string& path, int64_t maxBytes, bool* missing) {
  if (missing) *missing = file.state == ProfileFileState::Missing;
  if (file.state != ProfileFileState::Regular) return std::nullopt;
  if (file.size > maxBytes) {
    logRefused(path, "larger than " + std::to_string(maxBytes) + " bytes");
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(file.size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      logRefused(path, std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    // A file that grows while it is read is no more trusted than a large one.
    if (static_cast<int64_t>(bytes.size()) > maxBytes) {
      logRefused(path, "larger than " + std::to_string(maxBytes) + " bytes");
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

std::optional<std::string> readProfileFile(const std::string& path, int64_t maxBytes, bool* missing) {
  return readOpenFile(openProfileFile(path), path, maxBytes, missing);
}

std::optional<std::string> readProfileFileAt(int folderFd, const std::string& name, const std::string& path,
                                             int64_t maxBytes, bool* missing) {
  ProfileFile file = openFileAt(folderFd, name);
  if (file.state == ProfileFileState::Refused) logRefused(path, file.why);
  return readOpenFile(std::move(file), path, maxBytes, missing);
}

bool isProfileFolder(const std::string& path) {
  struct stat st {};
  if (!isPath(path)) return false;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  logRefused(path, fileKind(st.st_mode));
  return false;
}

}  // namespace privacy
