#pragma once
// The folder the Duplicate and Similar scans walk, as the overview's folder
// choice reads and writes it. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

namespace pages {

// DuplicateService::path() or SimilarService::path(); "" for other modules.
std::string scanFolderOf(int64_t moduleIndex);
void setScanFolderOf(int64_t moduleIndex, std::string folder);

// The chosen folder as a scan folder: its canonical path (every link
// resolved: the root helper refuses a path with a link in it), or nothing
// when it is no longer a folder that can be reached.
std::optional<std::string> resolvedScanFolder(const std::string& chosen);

}  // namespace pages
