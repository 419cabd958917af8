#include "privacy/store_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// A regular file, never a link, into a new private file.
bool copyFile(const std::string& from, const std::string& to) {
  platform::UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in.valid() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  platform::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return false;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) return false;
  }
  return out.reset() == 0;
}

}  // namespace

std::unique_ptr<PrivateStoreCopy> PrivateStoreCopy::make(const std::string& store) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return nullptr;
  std::string pattern = (temporary / "sweepora-store-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return nullptr;  // made 0700
  std::unique_ptr<PrivateStoreCopy> copy(new PrivateStoreCopy(pattern));

  // The log first: pages reach the store only through a checkpoint, and a
  // log cut short by a write meanwhile is read up to its last whole commit.
  const std::string name = std::filesystem::path(store).filename().string();
  const std::string target = copy->folder_ + "/" + (name.empty() ? std::string("store") : name);
  if (!copyFile(store + "-wal", target + "-wal") || !copyFile(store, target)) return nullptr;
  copy->store_ = target;
  return copy;
}

PrivateStoreCopy::~PrivateStoreCopy() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace privacy
