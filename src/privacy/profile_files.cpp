#include "privacy/profile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/log_util.h"

namespace privacy {
namespace {

std::string kindOf(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a file";
}

}  // namespace

void logRefused(const std::string& path, const std::string& why) {
  platform::LogUtil::log("left alone: " + path + " (" + why + ")", __FILE__, __func__, __LINE__);
}

ProfileFile openProfileFile(const std::string& path) {
  ProfileFile file;
  if (path.empty() || path.find('\0') != std::string::npos) {
    file.state = ProfileFileState::Refused;
    logRefused(path, "not a path");
    return file;
  }
  // O_NONBLOCK: opening a pipe returns at once instead of waiting for a writer.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return file;
    file.state = ProfileFileState::Refused;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      logRefused(path, kindOf(st.st_mode));
    else
      logRefused(path, std::strerror(error));
    return file;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    file.state = ProfileFileState::Refused;
    logRefused(path, kindOf(st.st_mode));
    return file;
  }
  file.state = ProfileFileState::Regular;
  file.size = st.st_size;
  file.fd = std::move(fd);
  return file;
}

std::optional<std::string> readProfileFile(const std::string& path, int64_t maxBytes, bool* missing) {
  ProfileFile file = openProfileFile(path);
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

bool isProfileFolder(const std::string& path) {
  struct stat st {};
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  logRefused(path, kindOf(st.st_mode));
  return false;
}

}  // namespace privacy
