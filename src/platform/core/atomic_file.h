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

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view bytes);

}  // namespace platform
