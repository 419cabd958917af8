#include "model/parameterised_walk.h"

#include <string>
#include <string_view>

#include "model/walk_support.h"

namespace model {
namespace fs = platform::fs;

namespace {

constexpr std::string_view kTemporaryFolders = "/var/folders";

bool isInside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

FolderInfoPtr FolderUtil::folderInfo(const FolderUrl& folderUrl, bool includeChildren, const Keys& enumPropertiesForKey,
                                     fs::EnumerationOptions options, const fs::ErrorHandler& error,
                                     const Filter& filter) {
  std::string path = walk::locationPath(folderUrl);
  if (path.empty() || !fs::fileExists(path)) return nullptr;
  std::optional<fs::Entry> entry = fs::entryAt(path);
  if (!entry) {
    walk::printLine("Error get attribute of file " + folderUrl.url + " in folderInfo");
    return nullptr;
  }
  FolderInfoPtr node = walk::locationNode(*entry, folderUrl);
  if (includeChildren && entry->isDirectory) {
    auto [children, total] = childrenAndTotalSizeInDirectory(folderUrl, enumPropertiesForKey, options, error, filter);
    node->children = std::move(children);
    node->size = total;
  }
  return node;
}

// Every value of an entry comes with its one stat here, so the prefetch list
// changes nothing.
std::pair<std::vector<FolderInfoPtr>, int64_t> FolderUtil::childrenAndTotalSizeInDirectory(
    const FolderUrl& folderURL, const Keys& /*enumPropertiesForKey*/, fs::EnumerationOptions options,
    const fs::ErrorHandler& error, const Filter& filter) {
  std::vector<FolderInfoPtr> listed;
  int64_t total = 0;
  // The outermost listed folder whose whole size is in the total; listed
  // entries inside it are not counted again.
  std::string countedFolder;

  fs::Enumerator walker(walk::locationPath(folderURL), options, error);
  while (walker.next()) {
    const fs::Entry* entry = walker.entry();
    if (!entry) {
      walk::printLine("Error reading file attributes in childrenOfDirectory");
      continue;
    }
    const platform::Url url = walker.url();
    const bool isListed = !filter || filter(url, walker);
    if (url.absoluteString().find(kTemporaryFolders) != std::string::npos && walker.level() < 4)
      walker.skipDescendants();
    if (!isListed) continue;

    int64_t size = walk::sizeWithContents(*entry);
    if (!isInside(entry->path, countedFolder)) {
      total += size;
      countedFolder = entry->fileSize ? std::string() : entry->path;
    }
    listed.push_back(walk::entryNode(*entry, size, static_cast<int64_t>(listed.size()), folderURL.checked));
  }
  return {std::move(listed), total};
}

int64_t FolderUtil::folderSize(const platform::Url& url) { return FolderInfo::getFolderSize(url); }

}  // namespace model
