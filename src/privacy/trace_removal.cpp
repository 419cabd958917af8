#include "privacy/trace_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "model/folder_info_removal.h"
#include "platform/fs/no_follow_fs.h"

namespace privacy::cleaning {
namespace {

namespace fs = std::filesystem;

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Nothing at the path: ENOTDIR means a folder on the way is a file now.
bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

std::optional<std::string> realPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

// A file or link removed by unlink, which never takes a folder.
Outcome unlinkItem(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return Outcome::Removed;
  return isMissing(errno) ? Outcome::Gone : Outcome::Failed;
}

// Where an item that must lie below `folder` really is: the folder's real
// path joined with the item's place below it. Nothing, with the outcome to
// report, when it lies elsewhere (Failed) or its folder is gone (Gone).
struct Resolved {
  std::optional<std::string> path;
  Outcome outcome = Outcome::Failed;
};

Resolved resolveInside(const std::string& path, const std::string& folder) {
  if (!isAbsolute(path) || !isAbsolute(folder)) return {};
  const fs::path item = fs::path(path).lexically_normal();
  fs::path root = fs::path(folder).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // a closing "/"
  const fs::path below = item.lexically_relative(root);
  if (below.empty() || *below.begin() == "." || *below.begin() == ".." || !item.has_filename()) return {};

  // Links on the way are resolved, so the item must really lie in the folder.
  const auto realRoot = realPath(root.string());
  if (!realRoot) return {.path = std::nullopt, .outcome = isMissing(errno) ? Outcome::Gone : Outcome::Failed};
  const auto realParent = realPath(item.parent_path().string());
  if (!realParent) return {.path = std::nullopt, .outcome = isMissing(errno) ? Outcome::Gone : Outcome::Failed};
  if (*realParent != *realRoot && !realParent->starts_with(*realRoot + "/")) return {};
  return {.path = *realParent + "/" + item.filename().string(), .outcome = Outcome::Pending};
}

// The item itself: a file or link, or a folder with everything in it.
Outcome removeItem(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return isMissing(errno) ? Outcome::Gone : Outcome::Failed;
  if (!S_ISDIR(st.st_mode)) return unlinkItem(path);
  if (model::FolderInfoRemoval::deleteFile(platform::Url::fileURLWithPath(path, true))) return Outcome::Removed;
  return ::lstat(path.c_str(), &st) != 0 && isMissing(errno) ? Outcome::Gone : Outcome::Failed;
}

}  // namespace

Outcome removeDownloadedFile(const std::string& path) {
  if (!isAbsolute(path)) return Outcome::Failed;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return isMissing(errno) ? Outcome::Gone : Outcome::Failed;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Outcome::Failed;
  return unlinkItem(path);
}

bool liesInside(const std::string& path, const std::string& storageFolder) {
  const Resolved target = resolveInside(path, storageFolder);
  return target.path || target.outcome == Outcome::Gone;
}

Outcome removeCompanions(const std::string& path, const std::vector<std::string_view>& suffixes) {
  Outcome result = Outcome::Removed;
  for (std::string_view suffix : suffixes) {
    const std::string companion = path + std::string(suffix);
    struct stat st {};
    if (::lstat(companion.c_str(), &st) != 0) {
      if (!isMissing(errno)) result = Outcome::Failed;
      continue;
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      result = Outcome::Failed;
      continue;
    }
    if (unlinkItem(companion) == Outcome::Failed) result = Outcome::Failed;
  }
  return result;
}

Outcome removeStorageEntry(const std::string& path, const std::string& storageFolder,
                           const std::vector<std::string_view>& companionSuffixes) {
  const Resolved target = resolveInside(path, storageFolder);
  if (!target.path) return target.outcome;
  const Outcome item = removeItem(*target.path);
  if (item == Outcome::Failed) return item;
  if (removeCompanions(*target.path, companionSuffixes) == Outcome::Failed) return Outcome::Failed;
  return item;
}

Outcome removeStorageEntryIn(const ProfileFolder& profile, const std::string& storage, const std::string& path,
                             const std::vector<std::string_view>& companionSuffixes) {
  const ProfileFolder folder = openFolderIn(profile, storage);
  if (folder.state == ProfileFileState::Missing) return Outcome::Gone;
  if (folder.state == ProfileFileState::Refused) return Outcome::Failed;
  std::string item = path;
  while (item.size() > 1 && item.back() == '/') item.pop_back();
  const auto name = nameIn(folder, item);
  if (!name) return Outcome::Failed;
  const int error = platform::nofollow::removeItem(folder.fd.get(), *name);
  if (error != 0) return isMissing(error) ? Outcome::Gone : Outcome::Failed;
  for (std::string_view suffix : companionSuffixes) {
    const std::string companion = *name + std::string(suffix);
    struct stat st {};
    if (::fstatat(folder.fd.get(), companion.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!isMissing(errno)) return Outcome::Failed;
      continue;
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Outcome::Failed;
    if (::unlinkat(folder.fd.get(), companion.c_str(), 0) != 0 && !isMissing(errno)) return Outcome::Failed;
  }
  return Outcome::Removed;
}

}  // namespace privacy::cleaning
