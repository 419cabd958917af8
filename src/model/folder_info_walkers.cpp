// The one-level and filtered tree walkers, the folder size and the keys
// every walk reads.
#include <string_view>

#include "model/folder_info.h"
#include "model/walk_support.h"

namespace model {
namespace fs = platform::fs;

namespace {

constexpr std::string_view kTemporaryFolders = "/var/folders";

// Builds the location node and, for a folder, its children with `walkChildren`.
// The children's own reports never reach the caller: the location reports once.
template <typename WalkChildren>
FolderInfoPtr walkLocation(const FolderUrl& location, bool includeChildren,
                           FolderInfo::ProgressHandler progress, WalkChildren walkChildren) {
  std::string path = walk::locationPath(location);
  if (path.empty() || !fs::fileExists(path)) return nullptr;
  std::optional<fs::Entry> entry = fs::entryAt(path);
  if (!entry) {
    walk::printLine("Error in get attribute of file " + location.url);
    return nullptr;
  }
  FolderInfoPtr node = walk::locationNode(*entry, location);
  if (entry->isDirectory && includeChildren) {
    ChildrenInfo children = walkChildren();
    node->children = std::move(children.children);
    node->size = children.totalSize;
  }
  walk::postProgress(walk::progressSink(std::move(progress)), path, node->size);
  return node;
}

// The deep walk of both filterChildrenOfDirectory forms: `admit` decides per
// readable entry; an admitted folder is listed whole and not entered.
ChildrenInfo filteredChildren(const FolderUrl& folderURL, FolderInfo::ProgressHandler progress,
                              const FolderInfo::EnumeratorFilter& admit) {
  ChildrenInfo result;
  fs::Enumerator walker(walk::locationPath(folderURL), {.skipsPackageDescendants = true});
  walk::ProgressSink sink = walk::progressSink(std::move(progress));
  while (walker.next()) {
    const fs::Entry* entry = walker.entry();
    if (!entry) {
      walk::printLine("Error reading file attributes");
      continue;
    }
    if (!admit(walker.url(), walker)) continue;
    int64_t size = walk::sizeWithContents(*entry);
    result.totalSize += size;
    walk::postProgress(sink, entry->path, size);
    result.children.push_back(walk::entryNode(*entry, size, static_cast<int64_t>(result.children.size()),
                                              folderURL.checked));
    // Its size already covers everything below it.
    if (entry->isDirectory) walker.skipDescendants();
  }
  return result;
}

}  // namespace

const std::vector<fs::ResourceKey>& FolderInfo::keysToRead() {
  static const std::vector<fs::ResourceKey> keys = {
      fs::ResourceKey::localizedName,  fs::ResourceKey::path,
      fs::ResourceKey::fileSize,       fs::ResourceKey::customIcon,
      fs::ResourceKey::effectiveIcon,  fs::ResourceKey::isRegularFile,
      fs::ResourceKey::typeIdentifier, fs::ResourceKey::contentModificationDate,
      fs::ResourceKey::isDirectory,    fs::ResourceKey::isPackage,
      fs::ResourceKey::isHidden,
  };
  return keys;
}

FolderInfoPtr FolderInfo::folderInfo(const FolderUrl& location, bool includeChildren, ProgressHandler progress) {
  return walkLocation(location, includeChildren, std::move(progress),
                      [&] { return childrenOfDirectory(location, {}); });
}

ChildrenInfo FolderInfo::childrenOfDirectory(const FolderUrl& folderURL, ProgressHandler progress) {
  ChildrenInfo result;
  fs::Enumerator walker(walk::locationPath(folderURL),
                        {.skipsSubdirectoryDescendants = true, .skipsPackageDescendants = true});
  walk::ProgressSink sink = walk::progressSink(std::move(progress));
  while (walker.next()) {
    const fs::Entry* entry = walker.entry();
    if (!entry) {
      walk::printLine("Error reading file attributes");
      continue;
    }
    int64_t size = walk::sizeWithContents(*entry);
    result.totalSize += size;
    walk::postProgress(sink, entry->path, size);
    result.children.push_back(walk::entryNode(*entry, size, static_cast<int64_t>(result.children.size()),
                                              folderURL.checked));
  }
  return result;
}

FolderInfoPtr FolderInfo::filterFolderInfo(const FolderUrl& location, bool includeChildren,
                                           ProgressHandler progress, const EnumeratorFilter& filter) {
  return walkLocation(location, includeChildren, std::move(progress),
                      [&] { return filterChildrenOfDirectory(location, {}, filter); });
}

FolderInfoPtr FolderInfo::filterFolderInfo(const FolderUrl& location, bool includeChildren,
                                           ProgressHandler progress, const UrlFilter& filter) {
  return walkLocation(location, includeChildren, std::move(progress),
                      [&] { return filterChildrenOfDirectory(location, {}, filter); });
}

ChildrenInfo FolderInfo::filterChildrenOfDirectory(const FolderUrl& folderURL, ProgressHandler progress,
                                                   const EnumeratorFilter& filter) {
  return filteredChildren(folderURL, std::move(progress), filter);
}

ChildrenInfo FolderInfo::filterChildrenOfDirectory(const FolderUrl& folderURL, ProgressHandler progress,
                                                   const UrlFilter& filter) {
  return filteredChildren(folderURL, std::move(progress), [&filter](const platform::Url& url, fs::Enumerator& e) {
    if (!filter(url)) return false;
    // The per-user temporary folders are only listed from four levels down.
    return !(url.absoluteString().find(kTemporaryFolders) != std::string::npos && e.level() < 4);
  });
}

int64_t FolderInfo::getFolderSize(const platform::Url& url) { return walk::folderSizeAtPath(url.path()); }

}  // namespace model
