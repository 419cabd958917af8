// The helper's file operations: delete, shred and move as root. Every entry
// is decoded strictly, judged against the home folders as they lead at the
// request's start, reached without following a link, and reported as it was
// received; each request ends with exactly one final result, after its last
// file, whatever bytes its names hold.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "helper/helper.h"
#include "helper/helper_log.h"
#include "helper/request_path.h"
#include "helper/shredder.h"
#include "helper/time_countdown.h"
#include "platform/fs/no_follow_fs.h"
#include "protocol/moved_entry.h"

namespace helper {
namespace {

namespace nofollow = platform::nofollow;
using platform::UniqueFd;

constexpr int64_t kDeleteWatchLimit = 30;
constexpr int64_t kShredWatchLimit = 2;
constexpr std::string_view kDisplaySuffix = " Display";

// The failures of one delete or shred request, in the order they happened.
struct Outcome {
  bool result = true;
  std::vector<std::string> errorFiles;

  void fail(const std::string& url, const std::string& what, const std::string& why) {
    result = false;
    errorFiles.push_back(url);
    log("cannot " + what + " " + url + ": " + why);
  }
};

int64_t logicalSize(const struct stat& st) { return S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0; }

std::string shredFailure(int code) {
  switch (code) {
    case kShredOpenFailed: return "not a regular file that can be opened for writing";
    case kShredBlockWriteFailed:
    case kShredTailWriteFailed: return "overwrite failed";
    case kShredSyncFailed: return "overwritten data could not be flushed";
    case kShredHasOtherNames: return "has other names";
    default: return "overwrite failed";
  }
}

std::string joinPath(const std::vector<std::string>& components) {
  std::string path;
  for (const auto& component : components) path += "/" + component;
  return path;
}

// The folder a move goes into, opened without following a link. When
// `like` is given and the folder is missing, it is made with the owner and
// mode of `like` (the folder the item leaves), set on the new folder's own
// descriptor, so its owner can still clean it up; `made` tells whether it
// was. Invalid, with errno set, on failure; a folder half set up is removed.
UniqueFd openTargetFolder(int parent, const std::string& name, const struct stat* like, bool& made) {
  made = false;
  auto open = [&] { return UniqueFd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)); };
  if (!like) return open();
  if (::mkdirat(parent, name.c_str(), 0700) != 0) return errno == EEXIST ? open() : UniqueFd();
  made = true;
  UniqueFd folder = open();
  if (folder.valid() && ::fchown(folder.get(), like->st_uid, like->st_gid) == 0 &&
      ::fchmod(folder.get(), like->st_mode & 07777) == 0)
    return folder;
  const int error = errno;
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  made = false;
  errno = error;
  return UniqueFd();
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void Helper::operationFiles(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress,
                            int64_t kind) {
  auto operation = operaKindFromRaw(kind);
  if (!operation) {
    log("refused request of unknown kind " + std::to_string(kind));
    if (progress) progress->finishedWithResult(false, urls);
    return;
  }
  switch (*operation) {
    case OperaKind::deleteFiles:
      delteFiles(urls, progress);
      return;
    case OperaKind::shredder:
      shredFiles(urls, progress);
      return;
    case OperaKind::move: {
      auto [result, list] = moveFiles(urls, progress);
      if (progress) progress->finishedWithResult(result, list);
      return;
    }
  }
}

void Helper::delteFiles(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress) {
  Outcome outcome;
  TimeCountdown watchdog;
  const HomeGuard homes(homes_);
  for (const auto& url : urls) {
    auto path = handleString(url, homes);
    if (!path) {
      outcome.fail(url, "delete", "not a path the helper may touch");
      continue;
    }
    UniqueFd folder = nofollow::openFolder(path->parentComponents());
    struct stat st{};
    if (!folder.valid() || ::fstatat(folder.get(), path->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      outcome.fail(url, "delete", std::strerror(errno));
      continue;
    }
    watchdog.startTimeOut(kDeleteWatchLimit, path->path);
    if (int error = nofollow::removeItem(folder.get(), path->name())) {
      outcome.fail(url, "delete", std::strerror(error));
      continue;
    }
    if (progress) progress->processedWithUrl(url, logicalSize(st));
  }
  watchdog.stop();
  if (progress) progress->finishedWithResult(outcome.result, outcome.errorFiles);
}

void Helper::shredFiles(const std::vector<std::string>& urls, DeleteFilesProgressProtocol* progress) {
  Outcome outcome;
  TimeCountdown watchdog;
  const HomeGuard homes(homes_);
  for (const auto& url : urls) {
    auto path = handleString(url, homes);
    if (!path) {
      outcome.fail(url, "shred", "not a path the helper may touch");
      continue;
    }
    watchdog.startTimeOut(kShredWatchLimit, path->path);
    UniqueFd folder = nofollow::openFolder(path->parentComponents());
    if (!folder.valid()) {
      outcome.fail(url, "shred", std::strerror(errno));
      continue;
    }
    struct stat shredded{};
    int code = shred_file(folder.get(), path->name(), &shredded);
    if (code != kShredDone) {
      outcome.fail(url, "shred", shredFailure(code));
      continue;
    }
    // Only the file that was overwritten is removed.
    struct stat now{};
    if (::fstatat(folder.get(), path->name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_dev != shredded.st_dev || now.st_ino != shredded.st_ino) {
      outcome.fail(url, "shred", "the file changed before it could be removed");
      continue;
    }
    if (::unlinkat(folder.get(), path->name().c_str(), 0) != 0) {
      outcome.fail(url, "shred", std::strerror(errno));
      continue;
    }
    if (progress) progress->processedWithUrl(url, logicalSize(shredded));
  }
  watchdog.stop();
  if (progress) progress->finishedWithResult(outcome.result, outcome.errorFiles);
}

std::pair<bool, std::vector<std::string>> Helper::moveFiles(const std::vector<std::string>& urls,
                                                            DeleteFilesProgressProtocol* progress) {
  bool result = true;
  std::vector<std::string> list;
  const HomeGuard homes(homes_);
  for (const auto& url : urls) {
    auto fail = [&](const std::string& why) {
      result = false;
      list.push_back(url);
      log("cannot move " + url + ": " + why);
    };
    auto path = handleString(url, homes);
    // An entry right below "/" has no folder to move beside.
    if (!path || path->components.size() < 2) {
      fail("not a path the helper may move");
      continue;
    }
    std::vector<std::string> parent = path->parentComponents();
    std::vector<std::string> grandparent(parent.begin(), parent.end() - 1);
    const std::string& parentName = parent.back();

    // Into "<folder> Display" beside the folder, or, from such a folder,
    // back into the folder without the suffix.
    bool intoDisplay = !endsWith(parentName, kDisplaySuffix) || parentName.size() == kDisplaySuffix.size();
    std::string targetName = intoDisplay ? parentName + std::string(kDisplaySuffix)
                                         : parentName.substr(0, parentName.size() - kDisplaySuffix.size());

    UniqueFd source = nofollow::openFolder(parent);
    UniqueFd targetParent = nofollow::openFolder(grandparent);
    if (!source.valid() || !targetParent.valid()) {
      fail(std::strerror(errno));
      continue;
    }
    // Every check of the source comes before anything is made for it.
    struct stat item{};
    struct stat sourceFolder{};
    if (::fstatat(source.get(), path->name().c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(source.get(), &sourceFolder) != 0) {
      fail(std::strerror(errno));
      continue;
    }
    bool made = false;
    UniqueFd target = openTargetFolder(targetParent.get(), targetName, intoDisplay ? &sourceFolder : nullptr, made);
    if (!target.valid()) {
      fail(std::strerror(errno));
      continue;
    }
    if (int error = nofollow::renameNoReplace(source.get(), path->name(), target.get(), path->name())) {
      // A folder made for this file alone does not stay behind empty.
      if (made) ::unlinkat(targetParent.get(), targetName.c_str(), AT_REMOVEDIR);
      fail(std::strerror(error));
      continue;
    }
    const int64_t size = logicalSize(item);
    list.push_back(movedEntry(joinPath(grandparent) + "/" + targetName + "/" + path->name()));
    if (progress) progress->processedWithUrl(url, size);
  }
  return {result, list};
}

}  // namespace helper
