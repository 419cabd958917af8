#include "platform/fs/fs.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/type_identifier.h"

namespace platform::fs {
namespace {

constexpr int kOpenDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Takes ownership of fd in every case.
DirHandle adoptDirectory(int fd) {
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    int saved = errno;
    close(fd);
    errno = saved;
  }
  return DirHandle(dir);
}

// "/a/b/" -> "/a/b"; "/" stays.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string_view lastComponent(std::string_view path) {
  if (path == "/") return path;
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Clamped to what the clock can hold: a crafted timestamp must not overflow.
Date dateOf(const struct timespec& time) {
  using namespace std::chrono;
  constexpr auto kLimit = duration_cast<seconds>(Date::duration::max()).count() - 1;
  if (time.tv_sec > kLimit) return Date::max();
  if (time.tv_sec < -kLimit) return Date::min();
  auto since = seconds(time.tv_sec) + nanoseconds(time.tv_nsec);
  return Date(duration_cast<Date::duration>(since));
}

// Fills every value but name and path, which the caller has set.
void fillValues(Entry& entry, const struct stat& st) {
  entry.isDirectory = S_ISDIR(st.st_mode);
  entry.isRegularFile = S_ISREG(st.st_mode);
  entry.isSymbolicLink = S_ISLNK(st.st_mode);
  entry.isHidden = !entry.name.empty() && entry.name.front() == '.';
  entry.isPackage = entry.isDirectory && isPackageExtension(extensionOf(entry.name));
  entry.fileSize = entry.isDirectory ? std::nullopt : std::optional<int64_t>(st.st_size);
  entry.contentModificationDate = dateOf(st.st_mtim);
  entry.contentAccessDate = dateOf(st.st_atim);
}

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::string_view Entry::typeIdentifier() const {
  if (isSymbolicLink) return uti::kSymlink;
  if (isDirectory) return typeIdentifierForDirectoryExtension(extensionOf(name));
  if (isRegularFile) return typeIdentifierForFileExtension(extensionOf(name));
  return uti::kItem;  // devices, sockets, pipes
}

IconRef Entry::effectiveIcon() const {
  return IconRef{.themeName = std::string(themeIconNameForType(typeIdentifier())), .filePath = {}};
}

Url Entry::url() const { return Url::fileURLWithPath(path, isDirectory); }

std::optional<Entry> entryAt(const std::string& path) {
  std::string clean = withoutTrailingSlash(path);
  struct stat st {};
  if (clean.empty() || lstat(clean.c_str(), &st) != 0) return std::nullopt;
  Entry entry;
  entry.name = lastComponent(clean);
  entry.path = std::move(clean);
  fillValues(entry, st);
  return entry;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool fileExists(const std::string& path, bool& isDirectory) {
  struct stat st {};
  isDirectory = false;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  isDirectory = S_ISDIR(st.st_mode);
  return true;
}

// ---- Enumerator ----

struct Enumerator::State {
  struct Level {
    DirHandle dir;
    std::string path;
  };

  EnumerationOptions options;
  ErrorHandler onError;
  std::vector<Level> stack;  // the folders the walk is inside, root first
  bool opened = false;

  // The current item. The strings are reused from item to item; `entry`
  // holds values only when they could be read.
  std::string path;
  std::string name;
  Entry values;
  bool hasValues = false;
  int level = 0;
  bool descendNext = false;  // enter the current item on the next step

  // False when the handler ends the walk.
  bool reportError(const std::string& folder, std::error_code error) {
    if (!onError) return true;
    return onError(Url::fileURLWithPath(folder, true), error);
  }

  void finish() { stack.clear(); }

  // Opens the current item as the next level. False when the walk must end.
  bool descend() {
    int fd = openat(dirfd(stack.back().dir.get()), name.c_str(), kOpenDirFlags);
    DirHandle dir = adoptDirectory(fd);
    if (!dir) return reportError(path, lastError());
    stack.push_back(Level{std::move(dir), path});
    return true;
  }

  bool advance() {
    if (descendNext) {
      descendNext = false;
      if (!descend()) {
        finish();
        return false;
      }
    }
    while (!stack.empty()) {
      Level& top = stack.back();
      errno = 0;
      const dirent* item = readdir(top.dir.get());
      if (item == nullptr) {
        if (errno != 0 && !reportError(top.path, lastError())) {
          finish();
          return false;
        }
        stack.pop_back();
        continue;
      }
      std::string_view itemName = item->d_name;
      if (itemName == "." || itemName == "..") continue;
      if (options.skipsHiddenFiles && itemName.front() == '.') continue;

      name.assign(itemName);
      path.assign(top.path);
      if (path.back() != '/') path.push_back('/');
      path.append(itemName);
      level = static_cast<int>(stack.size());
      struct stat st {};
      hasValues = fstatat(dirfd(top.dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      if (hasValues) {
        values.name.assign(name);
        values.path.assign(path);
        fillValues(values, st);
      }

      // Without values, trust the listing's own type: opening will tell.
      bool isDirectory = hasValues ? values.isDirectory : item->d_type == DT_DIR;
      bool isPackage = hasValues ? values.isPackage : isDirectory && isPackageExtension(extensionOf(name));
      descendNext = isDirectory && !options.skipsSubdirectoryDescendants &&
                    !(options.skipsPackageDescendants && isPackage);
      return true;
    }
    return false;
  }
};

Enumerator::Enumerator(const std::string& rootPath, EnumerationOptions options, ErrorHandler onError)
    : state_(std::make_unique<State>()) {
  state_->options = options;
  state_->onError = std::move(onError);
  std::string root = withoutTrailingSlash(rootPath);
  if (root.empty()) return;
  DirHandle dir = adoptDirectory(open(root.c_str(), kOpenDirFlags));
  if (!dir) return;
  state_->stack.push_back(State::Level{std::move(dir), std::move(root)});
  state_->opened = true;
}

Enumerator::~Enumerator() = default;

bool Enumerator::isOpen() const { return state_->opened; }

bool Enumerator::next() { return state_->advance(); }

const std::string& Enumerator::path() const { return state_->path; }

Url Enumerator::url() const {
  return state_->hasValues ? state_->values.url() : Url::fileURLWithPath(state_->path);
}

const Entry* Enumerator::entry() const { return state_->hasValues ? &state_->values : nullptr; }

int Enumerator::level() const { return state_->level; }

void Enumerator::skipDescendants() { state_->descendNext = false; }

std::optional<std::vector<Entry>> contentsOfDirectory(const std::string& path, bool skipsHiddenFiles) {
  bool readFailed = false;
  Enumerator walk(path, {.skipsSubdirectoryDescendants = true, .skipsPackageDescendants = false,
                         .skipsHiddenFiles = skipsHiddenFiles},
                  [&readFailed](const Url&, std::error_code) {
                    readFailed = true;
                    return false;
                  });
  if (!walk.isOpen()) return std::nullopt;
  std::vector<Entry> entries;
  while (walk.next())
    if (const Entry* entry = walk.entry()) entries.push_back(*entry);
  if (readFailed) return std::nullopt;
  return entries;
}

}  // namespace platform::fs
