/*
 * Obtains a listening Unix stream socket by one of two independent routes: adopting the descriptor
 * systemd passed in, or binding a path. Binding keeps a fixed order: the path is checked, its
 * folder vetted, an old socket there unlinked, and only then is a new one created, bound and set
 * listening. Both routes return an owning UniqueFd, invalid on failure; the binding route also
 * gives the reason.
 */
#include "platform/ipc/socket_activation.h"

#include <systemd/sd-daemon.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The folder must be one that no other user can swap the socket out of.
bool prepareFolder(const std::string& folder, std::string* error) {
  struct stat st{};
  // lstat describes a link itself, so a link to a folder fails the S_ISDIR test below.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(error, folder + ": " + std::strerror(errno));
    if (::mkdir(folder.c_str(), 0755) == 0) {
      // Searchable by every user whatever the umask: clients must reach the socket.
      ::chmod(folder.c_str(), 0755);
    } else if (errno != EEXIST) {
      return fail(error, folder + ": " + std::strerror(errno));
    }
    // EEXIST means another process made the folder first, so whatever is there now is read again
    // and judged by the same checks.
    if (::lstat(folder.c_str(), &st) != 0) return fail(error, folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return fail(error, folder + " is not a folder");
  if (st.st_uid != ::geteuid()) return fail(error, folder + " belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fail(error, folder + " is writable by others");
  return true;
}

}  // namespace

platform::UniqueFd takeActivatedSocket() {
  int count = sd_listen_fds(1);
  // Zero means nothing was passed and a negative count is an error code.
  if (count < 1) return {};
  int fd = SD_LISTEN_FDS_START;
  // Descriptors past the first are not ours to use; they close on exec.
  if (sd_is_socket_unix(fd, SOCK_STREAM, 1, nullptr, 0) <= 0) return {};
  return platform::UniqueFd(fd);
}

platform::UniqueFd bindListeningSocket(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // On Linux sun_path holds 108 bytes, so 107 characters fit beside the closing zero copied below.
  if (path.empty() || path.front() != '/' || path.size() >= sizeof(address.sun_path)) {
    fail(error, "bad socket path " + path);
    return {};
  }
  const size_t slash = path.rfind('/');
  // "/run/app/s" gives "/run/app"; for "/s" the slash is at 0 and substr would be empty.
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  if (!prepareFolder(folder, error)) return {};

  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      fail(error, path + " exists and is not a socket");
      return {};
    }
    ::unlink(path.c_str());
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // bind creates the file under the umask, so chmod can only widen its mode afterwards.
  if (!fd.valid() || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(path.c_str(), 0666) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
    fail(error, path + ": " + std::strerror(errno));
    return {};
  }
  return fd;
}

}  // namespace platform
