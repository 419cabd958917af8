#include "privacy/logins_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/host_read.h"

namespace privacy::cleaning {
namespace {

// Keeps the members in the file's own order.
using Json = nlohmann::ordered_json;
using platform::host::UniqueFd;

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A new file beside `path` with the old one's mode, owner and group, synced,
// then renamed over it: a reader, or a crash, sees the old file or the new
// one, never a part of either. False, with the file untouched, when any step
// fails.
bool replaceFile(const std::string& path, std::string_view bytes) {
  struct stat old {};
  if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  std::string temporary = path + ".XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) return false;
  const bool written = ::fchmod(fd.get(), old.st_mode & 07777) == 0 &&
                       (::fchown(fd.get(), old.st_uid, old.st_gid) == 0) && writeAll(fd.get(), bytes) &&
                       ::fsync(fd.get()) == 0 && fd.reset() == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself survives a crash once the folder is synced.
  UniqueFd folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return true;
}

std::optional<int64_t> idOf(const Json& login) {
  if (!login.is_object()) return std::nullopt;
  auto id = login.find("id");
  if (id == login.end() || !id->is_number_integer()) return std::nullopt;
  if (id->is_number_unsigned() && id->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return id->get<int64_t>();
}

}  // namespace

std::optional<LoginsRemoval> removeLogins(const std::string& path, const std::set<int64_t>& ids, bool all) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LoginsRemoval{};
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!S_ISREG(st.st_mode) || !in) return std::nullopt;
  Json document = Json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), nullptr,
                              /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  auto logins = document.find("logins");
  if (logins == document.end() || !logins->is_array()) return std::nullopt;

  LoginsRemoval result;
  Json kept = Json::array();
  for (auto& login : *logins) {
    const auto id = idOf(login);
    if (all || (id && ids.contains(*id))) {
      if (id) result.removed.insert(*id);
      continue;
    }
    kept.push_back(std::move(login));
  }
  if (kept.size() == logins->size()) return result;  // nothing to write
  *logins = std::move(kept);
  std::string bytes;
  try {
    bytes = document.dump();
  } catch (const Json::exception&) {  // text the parser let through but cannot write back
    return std::nullopt;
  }
  if (!replaceFile(path, bytes)) return std::nullopt;
  return result;
}

}  // namespace privacy::cleaning
