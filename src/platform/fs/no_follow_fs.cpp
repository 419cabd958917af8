/*
 * Opens, lists, removes and renames file-system entries through folder descriptors, so that the
 * steps of a removal act on a name inside a folder already held open. A removal first looks at the
 * entry without following it: anything but a folder is unlinked on the spot, while a folder goes
 * onto an explicit stack of open folders that is emptied from the deepest level up. Failures
 * travel as errno values with 0 for success, except from the folder openers, which return an
 * invalid descriptor.
 */
#include "platform/fs/no_follow_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::nofollow {

// Names are appended to what `names` already holds, and those read before a failure stay in it.
int listFolder(int folder, std::vector<std::string>& names) {
  int copy = ::dup(folder);
  if (copy < 0) return errno;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(copy);
    return error;
  }
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; errno, cleared before each call, tells
    // them apart.
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return error;
}

namespace {

// O_NOFOLLOW guards only the last part of a path, so these flags go with one name at a time.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Frame {
  UniqueFd fd;
  std::string name;  // in the folder below it on the stack
  std::vector<std::string> pending;
};

// Iterative, so that a deep tree cannot exhaust the stack.
int removeTree(int parent, const std::string& name) {
  int firstError = 0;
  auto note = [&firstError](int error) {
    if (firstError == 0) firstError = error;
  };
  std::vector<Frame> stack;
  auto enter = [&](int folder, const std::string& entry) {
    UniqueFd fd(::openat(folder, entry.c_str(), kFolderFlags));
    if (!fd.valid()) {
      note(errno);
      return false;
    }
    Frame frame{std::move(fd), entry, {}};
    // A folder read only in part is still pushed, so the names that were found are tried.
    if (int error = listFolder(frame.fd.get(), frame.pending)) note(error);
    stack.push_back(std::move(frame));
    return true;
  };
  if (!enter(parent, name)) return firstError;
  while (!stack.empty()) {
    Frame& top = stack.back();
    // For a/b/x the order is x, b, a: a folder is removed once its names are used up, since
    // AT_REMOVEDIR needs it empty.
    if (top.pending.empty()) {
      int folder = stack.size() > 1 ? stack[stack.size() - 2].fd.get() : parent;
      // Copied out, since pop_back destroys the frame that owns the name.
      std::string entry = top.name;
      stack.pop_back();
      if (::unlinkat(folder, entry.c_str(), AT_REMOVEDIR) != 0) note(errno);
      continue;
    }
    std::string entry = std::move(top.pending.back());
    top.pending.pop_back();
    int folder = top.fd.get();
    struct stat st{};
    if (::fstatat(folder, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      note(errno);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      enter(folder, entry);  // `top` may dangle from here on
      continue;
    }
    if (::unlinkat(folder, entry.c_str(), 0) != 0) note(errno);
  }
  return firstError;
}

}  // namespace

UniqueFd openFolderByWalk(const std::vector<std::string>& components) {
  UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const auto& component : components) {
    if (!folder.valid()) break;
    folder = UniqueFd(::openat(folder.get(), component.c_str(), kFolderFlags));
  }
  return folder;
}

UniqueFd openFolder(const std::vector<std::string>& components) {
  std::string joined;
  for (const auto& component : components) joined += "/" + component;
  const std::string path = components.empty() ? std::string("/") : joined;
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof(how));
  if (fd >= 0) return UniqueFd(static_cast<int>(fd));
  // Kernels (or sandboxes) without openat2.
  if (errno == ENOSYS || errno == EPERM) return openFolderByWalk(components);
  // Other failures, such as a link in the path, are final and not retried by the walk.
  return {};
}

int removeItem(int folder, const std::string& name) {
  struct stat st{};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return removeTree(folder, name);
  return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
}

int removeItemAtPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return EINVAL;
  // "/tmp/a/b//" becomes "/tmp/a/b", then parent "/tmp/a" and name "b".
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos || trimmed.size() <= 1) return EINVAL;
  const std::string parent = slash == 0 ? "/" : trimmed.substr(0, slash);
  const std::string name = trimmed.substr(slash + 1);
  if (name == "." || name == "..") return EINVAL;
  UniqueFd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return errno;
  return removeItem(folder.get(), name);
}

int renameNoReplace(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName) {
  // The kernel tests for the target and renames in one step, so no entry can appear in between.
  return ::renameat2(fromFolder, fromName.c_str(), toFolder, toName.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

}  // namespace platform::nofollow
