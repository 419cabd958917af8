#pragma once
// Directory enumeration with resource values: what the walkers, scanners and
// engines know of the file system. Everything is read without following
// symbolic links: a link is an entry of its own (not a directory, not
// descended into), so a walk never leaves the tree it was started on.
//
// Packages are folders whose extension names a bundle kind (".app",
// ".framework", ".photoslibrary", ...); hidden entries are those whose name
// starts with a dot. Paths are plain byte strings (not necessarily UTF-8).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/types.h"
#include "platform/fs/url.h"

namespace platform::fs {

// The values a walk can read for an entry, in the order the walkers name them.
enum class ResourceKey {
  localizedName,
  path,
  fileSize,
  customIcon,
  effectiveIcon,
  isRegularFile,
  typeIdentifier,
  contentModificationDate,
  isDirectory,
  isPackage,
  isHidden,
};

// The resource values of one entry, read with one lstat-style call.
struct Entry {
  std::string name;  // the localized name: the file name as stored
  std::string path;  // absolute path, no trailing "/"
  // Logical size in bytes. Absent for directories, packages included; a
  // symbolic link has the size of the link itself.
  std::optional<int64_t> fileSize;
  bool isRegularFile = false;
  bool isDirectory = false;  // never true for a link to a directory
  bool isPackage = false;
  bool isHidden = false;
  bool isSymbolicLink = false;
  Date contentModificationDate = distantPast();
  Date contentAccessDate = distantPast();  // when the content was last read

  // "public.folder", "public.jpeg", "com.apple.application-bundle", ...
  // (static storage; see type_identifier.h).
  std::string_view typeIdentifier() const;
  // This platform keeps no custom icons: always absent.
  std::optional<IconRef> customIcon() const { return std::nullopt; }
  // A theme icon name for the kind of entry ("folder", "image-x-generic").
  IconRef effectiveIcon() const;
  // The file URL; a directory's ends in "/".
  Url url() const;
};

// The values of the entry at `path` itself (a link is not followed). Absent
// when nothing is there or it cannot be read.
std::optional<Entry> entryAt(const std::string& path);

// True when something is at `path`; a dangling link counts. The second form
// also says whether it is a directory (a link to one is not).
bool fileExists(const std::string& path);
bool fileExists(const std::string& path, bool& isDirectory);

struct EnumerationOptions {
  bool skipsSubdirectoryDescendants = false;  // direct entries only
  bool skipsPackageDescendants = false;       // packages listed, never entered
  bool skipsHiddenFiles = false;              // hidden entries neither listed nor entered
};

// Called, with the folder's URL, for a folder of the walk that cannot be
// opened or read to its end (the root's own failure to open shows in
// isOpen() instead). Return true to go on without it, false to end the walk.
// Without a handler the walk goes on.
using ErrorHandler = std::function<bool(const Url& url, std::error_code error)>;

// A depth-first walk below one folder: each folder is delivered before its
// contents, siblings in the file system's listing order (unsorted). The root
// itself is not delivered. Created on the walking thread and used there only;
// it holds one open descriptor per level it is inside.
//
//   fs::Enumerator e(path, {.skipsPackageDescendants = true});
//   while (e.next()) {
//     const fs::Entry* entry = e.entry();
//     if (!entry) continue;               // values unreadable
//     if (...) e.skipDescendants();
//   }
class Enumerator {
 public:
  explicit Enumerator(const std::string& rootPath, EnumerationOptions options = {},
                      ErrorHandler onError = {});
  ~Enumerator();
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;

  // False when the root could not be opened as a directory (missing, not a
  // directory, a link, no permission); next() then yields nothing.
  bool isOpen() const;

  // Moves to the next item. False when the walk is over.
  bool next();

  // The current item, valid until the next step. entry() is null when its
  // values could not be read; path() and url() are always there.
  const std::string& path() const;
  Url url() const;
  const Entry* entry() const;
  // 1 for an item directly inside the root, 2 one level further, ...
  int level() const;
  // The current item's contents are not walked.
  void skipDescendants();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The direct entries of a folder in listing order, entries whose values
// cannot be read left out. Absent when the folder cannot be listed.
std::optional<std::vector<Entry>> contentsOfDirectory(const std::string& path,
                                                      bool skipsHiddenFiles = false);

}  // namespace platform::fs
