#include "privacy/store_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/unique_fd.h"

namespace privacy {
namespace {

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The whole of the open file, from its start, into a new private file; the
// reason when it fails.
std::string copyFile(int from, const std::string& to) {
  platform::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return std::string("cannot write ") + to + ": " + std::strerror(errno);
  std::vector<char> buffer(1 << 20);
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot read: ") + std::strerror(errno);
    if (n == 0) break;
    if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n)))
      return std::string("cannot write ") + to + ": " + std::strerror(errno);
    offset += n;
  }
  if (out.reset() != 0) return std::string("cannot write ") + to;
  return {};
}

}  // namespace

std::unique_ptr<PrivateStoreCopy> PrivateStoreCopy::make(const std::string& name, int storeFd,
                                                         const std::string& suffix, int besideFd, std::string& why) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) {
    why = "no temporary folder: " + error.message();
    return nullptr;
  }
  std::string pattern = (temporary / "sweepora-store-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {  // made 0700
    why = "cannot make a folder in " + temporary.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<PrivateStoreCopy> copy(new PrivateStoreCopy(pattern));
  // SQLite is told to refuse a path with a link in it: the copy is reached by
  // its real one even when the temporary folder is a link.
  char real[PATH_MAX];
  if (::realpath(pattern.c_str(), real) == nullptr) {
    why = "cannot resolve " + pattern + ": " + std::strerror(errno);
    return nullptr;
  }

  // The companion first: pages of a log reach the store only through a
  // checkpoint, and a log cut short by a write meanwhile is read up to its
  // last whole commit.
  const std::string target = std::string(real) + "/" + (name.empty() ? std::string("store") : name);
  why = copyFile(besideFd, target + suffix);
  if (why.empty()) why = copyFile(storeFd, target);
  if (!why.empty()) return nullptr;
  copy->store_ = target;
  return copy;
}

PrivateStoreCopy::~PrivateStoreCopy() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace privacy
