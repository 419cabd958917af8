#pragma once
// Removing the files a browser store names: downloaded files, and the
// local-storage items kept in a browser's storage folder. A path read from a
// store is removed only when it is what its kind says, and a link is removed
// itself, never what it points to.
#include <string>
#include <string_view>
#include <vector>

#include "privacy/profile_files.h"
#include "privacy/trace_cleaning.h"

namespace privacy::cleaning {

// A downloaded file: only a regular file or a link at an absolute path.
// Gone when nothing is there; Failed for anything else there (a folder) or
// when the removal fails.
Outcome removeDownloadedFile(const std::string& path);

// Whether removeStorageEntry would take `path` as lying below `storageFolder`
// (or its folder is gone by now).
bool liesInside(const std::string& path, const std::string& storageFolder);

// The companion files of `path` ("-journal", "-wal", ...): each one there is
// removed; one that is missing counts as removed. Failed when one that is
// there stays.
Outcome removeCompanions(const std::string& path, const std::vector<std::string_view>& suffixes);

// A local-storage entry below `storageFolder` (a file, a link, or a folder
// with its contents), judged by where it really lies: a path that leads out
// of that folder, or names the folder itself, is never removed (Failed). Its
// item, then, unless that failed, its companions.
Outcome removeStorageEntry(const std::string& path, const std::string& storageFolder,
                           const std::vector<std::string_view>& companionSuffixes);

// The same for an entry of a storage folder in an open profile folder: the
// storage folder at `storage` below it and the item `path` names directly in
// that folder are reached through the open profile, no link followed; a path
// that names anything else is never removed (Failed).
Outcome removeStorageEntryIn(const ProfileFolder& profile, const std::string& storage, const std::string& path,
                             const std::vector<std::string_view>& companionSuffixes);

}  // namespace privacy::cleaning
