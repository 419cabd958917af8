/*
 * Collects the files below a folder that may have duplicates and delivers them in batches. The
 * CandidateWalk constructor lists the top level once; run() then goes through that list, adding
 * qualifying files directly and sending folders through walkFolder(). Both feed one Batcher, which
 * calls deliver whenever a batch is full and once more for the remainder. Folders that cannot be
 * read are noted in the outcome, and the walk goes on.
 */
#include "duplicates/candidate_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "duplicates/duplicate_service.h"
#include "platform/fs/dir_handle.h"
#include "platform/fs/type_identifier.h"
#include "platform/fs/url.h"

namespace duplicates {
namespace {

using platform::fs::DirHandle;
using platform::fs::openDirectoryNoFollow;

bool isHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }
bool isDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// Device and inode together identify a file, so two hard links to one file give equal identities.
platform::FileIdentity identityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Collects candidates and hands them out a batch at a time.
class Batcher {
 public:
  Batcher(size_t size, const std::function<void(CandidateBatch)>& deliver) : size_(size), deliver_(deliver) {}
  // Delivers the last, partly filled batch.
  ~Batcher() { flush(); }
  void add(std::string_view folder, std::string_view name, int64_t fileSize, platform::FileIdentity identity) {
    batch_.add(folder, name, fileSize, identity);
    if (batch_.count() >= size_) flush();
  }
  void flush() {
    if (batch_.count() == 0) return;
    deliver_(std::move(batch_));
    // A moved-from batch has no guaranteed content, so a new one takes its place.
    batch_ = {};
  }

 private:
  size_t size_;
  // Held by reference: the function has to outlive the batcher.
  const std::function<void(CandidateBatch)>& deliver_;
  CandidateBatch batch_;
};

// Depth first below one listed folder. Folders are known by the entry type
// (the file system's own, or one fstatat where it gives none); a file is
// looked at only when its name may qualify.
void walkFolder(const std::string& root, const WalkRules& rules, Batcher& out, ScanOutcome& outcome) {
  struct Level {
    DirHandle dir;
    // All levels share one path string, and this is how much of it names this folder. Entering "c"
    // from "/a/b" (length 4) makes "/a/b/c" (length 6); back in "/a/b", the first 4 characters
    // count again.
    size_t pathLength;
  };
  std::vector<Level> stack;
  std::string path = root;
  DirHandle top = openDirectoryNoFollow(AT_FDCWD, root.c_str());
  if (!top) {
    // A folder that cannot be walked contributes nothing.
    outcome.addUnreadable(root);
    return;
  }
  stack.push_back({std::move(top), path.size()});

  while (!stack.empty()) {
    Level& level = stack.back();
    // readdir returns null both at the end and on an error, and leaves errno alone at the end;
    // clearing it first tells the two apart.
    errno = 0;
    const dirent* item = readdir(level.dir.get());
    if (!item) {
      if (errno != 0) outcome.addUnreadable(path.substr(0, level.pathLength));  // what it listed still counts
      stack.pop_back();
      continue;
    }
    const std::string_view name = item->d_name;
    // Applies to folders as well, so a rejected folder is left out with everything in it.
    if (isDotOrDotDot(name) || isHiddenName(name) || !DuplicateService::nameAllowed(name)) continue;
    const int dirFd = dirfd(level.dir.get());

    unsigned char type = item->d_type;
    struct stat st {};
    bool statted = false;
    if (type == DT_UNKNOWN) {
      if (fstatat(dirFd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      statted = true;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      // Packages are listed but never entered; a package is no file either.
      if (platform::isPackageExtension(platform::extensionOf(name))) continue;
      DirHandle child = openDirectoryNoFollow(dirFd, item->d_name);
      // The string may still end in a folder visited earlier, so it is cut back before the new
      // name goes on.
      path.resize(level.pathLength);
      path.push_back('/');
      path.append(name);
      if (!child) {
        outcome.addUnreadable(path);
        continue;
      }
      const size_t length = path.size();
      stack.push_back({std::move(child), length});  // `level` is stale from here on
      continue;
    }
    if (type != DT_REG) continue;  // links, devices, pipes, sockets
    // The name is tested first because it is cheap and spares an fstatat call for files that are
    // not wanted.
    if (rules.wantsName && !rules.wantsName(name)) continue;
    if (!statted && fstatat(dirFd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The type is checked again on the fresh values, as the entry may have changed since it was
    // read. The size must be strictly greater: with sizeAbove 0, empty files drop out.
    if (!S_ISREG(st.st_mode) || st.st_size <= rules.sizeAbove) continue;
    // The path can be longer than this folder's after a visit to a subfolder, hence the cut to
    // pathLength.
    out.add(std::string_view(path).substr(0, level.pathLength), name, static_cast<int64_t>(st.st_size),
            identityOf(st));
  }
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void CandidateBatch::add(std::string_view folder, std::string_view name, int64_t size,
                         const platform::FileIdentity& identity) {
  // The start is stored as an offset because paths_ may move as it grows. In an empty batch,
  // folder "/a" with name "b" starts at 0 and takes 5 bytes with its terminator, so the next path
  // starts at 5.
  files_.push_back({paths_.size(), size, identity});
  paths_.insert(paths_.end(), folder.begin(), folder.end());
  // An empty name means that folder is already the file's whole path.
  if (!name.empty()) {
    paths_.push_back('/');
    paths_.insert(paths_.end(), name.begin(), name.end());
  }
  paths_.push_back('\0');
}

CandidateWalk::CandidateWalk(const std::string& folder) : folder_(withoutTrailingSlash(folder)) {
  const std::string& root = folder_;
  if (root.empty()) return;
  DirHandle dir = openDirectoryNoFollow(AT_FDCWD, root.c_str());
  if (!dir) return;
  // Without this, entries of the root folder would start with two slashes.
  const std::string prefix = root == "/" ? "" : root;
  for (;;) {
    errno = 0;
    const dirent* item = readdir(dir.get());
    if (!item) {
      listed_ = errno == 0;
      if (!listed_) items_.clear();  // a listing cut short gives no list
      return;
    }
    const std::string_view name = item->d_name;
    if (isDotOrDotDot(name) || isHiddenName(name)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir.get()), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // no values: not listed
    // Links are not followed, so a link is listed with both flags false; run() reports its
    // progress but neither walks nor delivers it.
    items_.push_back({prefix + "/" + std::string(name), S_ISDIR(st.st_mode), S_ISREG(st.st_mode),
                      static_cast<int64_t>(st.st_size), identityOf(st)});
  }
}

ScanOutcome CandidateWalk::run(ScanReporter& reporter, const WalkRules& rules,
                               const std::function<void(CandidateBatch)>& deliver) const {
  ScanOutcome outcome;
  outcome.folder = folder_;
  if (!listed_) outcome.addUnreadable(folder_);
  Batcher out(rules.batchSize, deliver);
  for (const Item& item : items_) {
    reporter.postProgress(platform::Url::fileURLWithPath(item.path, item.isDirectory).absoluteString(), 0);
    const std::string_view name = std::string_view(item.path).substr(item.path.rfind('/') + 1);
    if (!DuplicateService::nameAllowed(name)) {
      // Skipped items still post their share, so the progress total does not fall short because of
      // them.
      reporter.postShare();
      continue;
    }
    if (item.isDirectory) {
      // A listed folder is walked even when it is a package.
      walkFolder(item.path, rules, out, outcome);
      reporter.postShare();
      continue;
    }
    // Size and type are those found when the constructor listed the folder; they are not read
    // again here.
    const bool qualifies = item.isRegularFile && item.size > rules.sizeAbove &&
                           (!rules.wantsName || rules.wantsName(name));
    if (qualifies) out.add(item.path, {}, item.size, item.identity);
    if (qualifies || rules.sharePerListedItem) reporter.postShare();
  }
  // The batcher is destroyed on the way out, so the last batch reaches deliver before the caller
  // gets the outcome.
  return outcome;
}

}  // namespace duplicates
