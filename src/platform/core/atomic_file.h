#pragma once
// Replacing a file's content so that a reader, or a crash, sees the old file
// or the new one, never a part of either: a temporary file beside the target,
// written, synced and renamed over it, then the folder synced.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// An existing regular file keeps its mode, owner and group; a new one gets
// `newFileMode`. With `mustExist`, a missing target is a failure instead.
// False, with the target untouched and no temporary file left, when any step
// fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t newFileMode = 0644,
                         bool mustExist = false);

// The same for a file only its owner may read: the file is mode 0600
// afterwards whatever its mode was before (owner and group are kept).
bool writePrivateFileAtomically(const std::string& path, std::string_view bytes);

// Makes `folder` a folder only its owner may enter (0700): missing folders
// on the way are created 0700, and the folder itself is set to 0700 whatever
// its mode was. False when it cannot be made so, or when it is a symbolic
// link or not a folder.
bool makePrivateFolder(const std::string& folder);

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

}  // namespace platform
