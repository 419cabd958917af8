#pragma once
// File-system steps that never follow a symbolic link: every folder on the
// way is opened without following links, and the final entry is always
// handled relative to its folder's descriptor, so a link anywhere (a swapped
// parent, a link inside a tree being removed) cannot redirect the helper's
// root rights outside what it was asked to touch.
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"

namespace platform::nofollow {

// The names in the open `folder` ("." and ".." left out), read to the end;
// 0, or the errno of a failure. It reads through a duplicate of `folder`,
// which shares its position: a descriptor is listed once.
int listFolder(int folder, std::vector<std::string>& names);

// The folder at `components` below "/" (none: "/" itself), opened as a
// directory with no link followed in any component: openat2 with
// RESOLVE_NO_SYMLINKS, or a walk of O_NOFOLLOW opens where the kernel offers
// no openat2. Invalid, with errno set, when a component is missing, not a
// folder, or a link.
UniqueFd openFolder(const std::vector<std::string>& components);
// The walk alone.
UniqueFd openFolderByWalk(const std::vector<std::string>& components);

// Removes the entry `name` of `folder`; a folder goes with everything in it,
// depth first, and links inside are removed as links. Returns 0, or the errno
// of the first failure (the rest of the tree is still tried).
int removeItem(int folder, const std::string& name);

// Removes the item at the absolute `path` with the caller's own rights: the
// folder that holds it is opened as named (links above it are the user's own
// business), nothing below it is followed, so a folder swapped for a link
// during the walk cannot redirect the removal. 0, or the errno of the first
// failure; EINVAL for "/" or a relative path.
int removeItemAtPath(const std::string& path);

// Moves an entry without replacing anything at the target. 0 or errno.
int renameNoReplace(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName);

}  // namespace platform::nofollow
