#pragma once
// The Trash as the Junk File module sees it: a folder whose "files" folder
// holds the trashed items and whose "info" folder holds one
// "<name>.trashinfo" description per item. The module lists the items and,
// when an item goes, removes its description too, so the Trash never keeps a
// description of nothing. The Trash's own folders are never touched.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cleaning/clean_protocol.h"
#include "model/folder_info.h"

namespace scanners {

// The "files" folder of the Trash at `trash`, with the same checked state.
model::FolderUrl trashFilesLocation(const model::FolderUrl& trash);

// "<trash>/info/<name>.trashinfo" for an item at "<trash>/files/<name>";
// nothing for a path that is no trashed item.
std::optional<std::string> trashInfoPath(const std::string& itemPath);

// Runs the module clean of `moduleIndex` and, before the page hears that it
// has ended, removes the description of every trashed item that was checked
// when it started and is gone now. Returns at once; the catalogue is read on
// the main queue.
void cleanWithTrashInfo(int64_t moduleIndex, std::shared_ptr<cleaning::CleanProtocol> cleanController);

}  // namespace scanners
