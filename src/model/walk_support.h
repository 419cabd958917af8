#pragma once
// Pieces the walkers share: reading a location, building nodes from entry
// values, posting progress to the main queue and printing diagnostics.
// Internal to the walkers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/folder_info.h"
#include "platform/fs/fs.h"

namespace model::walk {

// Writes one diagnostic line to standard output in a single call.
void printLine(std::string_view line);

// A progress handler shared by the reports one walk posts; null when the
// caller gave none, and posting then does nothing.
using ProgressSink = std::shared_ptr<const FolderInfo::ProgressHandler>;
ProgressSink progressSink(FolderInfo::ProgressHandler handler);
void postProgress(const ProgressSink& sink, std::string text, int64_t bytes);

// The plain path a location's URL string names; empty when the string is no
// well-formed file URL.
std::string locationPath(const FolderUrl& location);

// The node of a location from its values, before any children are read:
// size = its file size (0 for a folder).
FolderInfoPtr locationNode(const platform::fs::Entry& entry, const FolderUrl& location);

// The node of an entry met by a tree walk.
FolderInfoPtr entryNode(const platform::fs::Entry& entry, int64_t size, int64_t findex, int64_t checked);

// Sum of the file sizes below a directory at any depth (hidden entries and
// package contents included); 0 when `path` is no directory.
int64_t folderSizeAtPath(const std::string& path);

// An entry's file size, or the size of everything below it for a folder.
int64_t sizeWithContents(const platform::fs::Entry& entry);

}  // namespace model::walk
