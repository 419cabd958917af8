#pragma once
// Whether the calling process may remove an item, judged the way the kernel
// will judge the unlink: write and search permission on the parent folder and,
// when the parent has the sticky bit, ownership of the item or of the parent.
// The item itself is never followed when it is a symbolic link.
#include <string>

namespace platform {

// False for a relative path, for "/", and when nothing is at `path`.
bool isDeletableFile(const std::string& path);

}  // namespace platform
