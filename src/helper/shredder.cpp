#include "helper/shredder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "helper/helper_log.h"
#include "platform/core/unique_fd.h"

namespace helper {
namespace {

// Every byte, or false: a short write is retried, never ignored.
bool writeAll(int fd, const unsigned char* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

int rand_byte() { return std::rand() % 256; }

int shred_file(int folder, const std::string& name, struct stat* shredded) {
  struct stat checked{};
  if (::fstatat(folder, name.c_str(), &checked, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(checked.st_mode))
    return kShredOpenFailed;
  // Non-blocking and without a controlling terminal, in case something other
  // than the checked file is there by the time it is opened.
  platform::UniqueFd fd(
      ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened{};
  if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)
    return kShredOpenFailed;
  if (shredded) *shredded = opened;

  const auto size = static_cast<uint64_t>(opened.st_size);
  const uint64_t blocks = size / kShredPatternSize;
  const size_t tail = static_cast<size_t>(size % kShredPatternSize);

  printLine("- - - - -\npass_count: 1");
  std::vector<unsigned char> pattern(kShredPatternSize);
  for (auto& byte : pattern) byte = static_cast<unsigned char>(rand_byte());
  off_t offset = 0;
  for (uint64_t block = 0; block < blocks; ++block) {
    if (!writeAll(fd.get(), pattern.data(), pattern.size(), offset)) return kShredBlockWriteFailed;
    offset += static_cast<off_t>(kShredPatternSize);
  }
  std::vector<unsigned char> rest(tail);
  for (auto& byte : rest) byte = static_cast<unsigned char>(rand_byte());
  if (!writeAll(fd.get(), rest.data(), rest.size(), offset)) return kShredTailWriteFailed;
  if (::fsync(fd.get()) != 0) return kShredSyncFailed;
  return kShredDone;
}

}  // namespace helper
