/*
 * Replaces a set of files so that the whole set can still be undone. place() writes a temporary,
 * links any existing file to a second name, renames the new one into place and then records it.
 * commit() drops the second names, while rollBack() uses them to restore; both empty the records,
 * so the destructor's own rollBack() then finds nothing to do.
 */
#include "platform/privilege/install_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/atomic_file.h"
#include "platform/core/unique_fd.h"

namespace platform::helper_install {
namespace {

// Expects an absolute path; "/x" gives "/", not an empty string.
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool isRootsOnly(const struct stat& info) { return info.st_uid == 0 && (info.st_mode & 022) == 0; }

// Creates the missing folders of `path`, 0755, noting each one made; the
// folder must end up a real folder (no link) that, under root, only root may
// change.
bool prepareFolder(const std::string& path, std::vector<std::string>& created) {
  // Starts past the leading slash and makes one level per round: "/a/b" tries "/a", then "/a/b".
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string sofar = path.substr(0, end);
    start = end + 1;
    if (sofar.empty()) continue;
    if (::mkdir(sofar.c_str(), 0755) == 0)
      created.push_back(sofar);
    else if (errno != EEXIST)
      return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return ::geteuid() != 0 || isRootsOnly(info);
}

// The new file, complete and synced, under `temporary` in `dir`.
bool writeTemporary(int dir, const std::string& temporary, std::string_view content, mode_t mode) {
  ::unlinkat(dir, temporary.c_str(), 0);
  UniqueFd file(::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return false;
  // The file stays at 0600 until its content and owner are set. The sync comes before the caller's
  // rename, so the final name is not given to data that has yet to reach the disk.
  bool ok = writeAll(file.get(), content) && (::geteuid() != 0 || ::fchown(file.get(), 0, 0) == 0) &&
            ::fchmod(file.get(), mode) == 0 && ::fsync(file.get()) == 0;
  // Closes first, so that this happens even when `ok` is false; a failed close also fails the
  // file.
  return file.reset() == 0 && ok;
}

}  // namespace

InstallTransaction::~InstallTransaction() { rollBack(); }

// Place each path once per transaction, because the ".old" name is derived from it and has room
// for one earlier version.
bool InstallTransaction::place(const std::string& path, std::string_view content, mode_t mode) {
  const std::string folder = folderOf(path);
  if (!prepareFolder(folder, createdFolders_)) return false;
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return false;
  const std::string name = nameOf(path);
  // Sits in the target's own folder because a rename is atomic only within one filesystem.
  const std::string temporary = "." + name + ".new";
  if (!writeTemporary(dir.get(), temporary, content, mode)) {
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return false;
  }
  // The file it replaces gets a second name first, so that the place is
  // never empty and the old file can come back in one rename.
  std::string aside;
  struct stat existing {};
  if (::fstatat(dir.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    aside = "." + name + ".old";
    ::unlinkat(dir.get(), aside.c_str(), 0);
    // A hard link leaves the old file under its own name until the rename. It cannot be made for a
    // folder, so a folder at `path` is refused here.
    if (::linkat(dir.get(), name.c_str(), dir.get(), aside.c_str(), 0) != 0) {
      ::unlinkat(dir.get(), temporary.c_str(), 0);
      return false;
    }
  }
  if (::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) {
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    if (!aside.empty()) ::unlinkat(dir.get(), aside.c_str(), 0);
    return false;
  }
  // Recorded only after the rename, so rollBack() leaves alone a path whose placing failed.
  placed_.push_back({path, aside.empty() ? std::string() : folder + "/" + aside});
  return true;
}

bool InstallTransaction::replaced(const std::string& path) const {
  return std::any_of(placed_.begin(), placed_.end(),
                     [&path](const Placed& p) { return p.path == path && !p.aside.empty(); });
}

void InstallTransaction::commit() {
  for (const Placed& p : placed_)
    if (!p.aside.empty()) ::unlink(p.aside.c_str());
  placed_.clear();
  createdFolders_.clear();
}

void InstallTransaction::rollBack() {
  // Undoes in reverse order; a failed step does not stop the rest.
  for (auto p = placed_.rbegin(); p != placed_.rend(); ++p) {
    if (p->aside.empty())
      ::unlink(p->path.c_str());
    else
      ::rename(p->aside.c_str(), p->path.c_str());
  }
  // The deepest folders go first, since a parent can be removed only once it is empty. rmdir
  // leaves a folder that has gained other content.
  for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder) ::rmdir(folder->c_str());
  placed_.clear();
  createdFolders_.clear();
}

}  // namespace platform::helper_install
