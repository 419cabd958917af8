#include "platform/core/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::reset() {
  if (fd_ < 0) return 0;
  int fd = release();
  // Linux frees the descriptor even when close() reports an error: no retry.
  return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace platform
