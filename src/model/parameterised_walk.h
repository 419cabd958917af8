#pragma once
// FolderUtil: a folder walker whose caller chooses how the folder is walked
// (enumeration options, error handler, per-entry filter) and gets the listed
// entries with their total, without progress reports. Never instantiated;
// everything runs synchronously on the caller's thread.
//
// Unlike FolderInfo's walkers it does not stop at a listed folder: how deep
// it goes is up to the options and the filter (which may call
// skipDescendants() itself). Entries under "/var/folders" less than four
// levels deep are never entered.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/folder_info.h"
#include "platform/fs/fs.h"

namespace model {

class FolderUtil {
 public:
  FolderUtil() = delete;

  using Keys = std::optional<std::vector<platform::fs::ResourceKey>>;
  using Filter = FolderInfo::EnumeratorFilter;

  // The node of the location; with includeChildren and a folder, its listed
  // entries as children and their total as its size. Null when nothing is at
  // the location or its values cannot be read.
  static FolderInfoPtr folderInfo(const FolderUrl& folderUrl, bool includeChildren,
                                  const Keys& enumPropertiesForKey, platform::fs::EnumerationOptions options,
                                  const platform::fs::ErrorHandler& error = {}, const Filter& filter = {});

  // The listed entries in walk order and their total size. A listed folder's
  // node carries the size of everything below it; the total counts each byte
  // once, also when listed entries lie inside a listed folder.
  static std::pair<std::vector<FolderInfoPtr>, int64_t> childrenAndTotalSizeInDirectory(
      const FolderUrl& folderURL, const Keys& enumPropertiesForKey, platform::fs::EnumerationOptions options,
      const platform::fs::ErrorHandler& error = {}, const Filter& filter = {});

  // What FolderInfo::getFolderSize gives.
  static int64_t folderSize(const platform::Url& url);
};

}  // namespace model
