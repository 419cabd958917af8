#pragma once
// How the Privacy module opens a file in a browser's profile folder. The
// folder belongs to another program and may hold anything: a link, a pipe
// that never answers, a folder or socket where a file should be. The folders
// above a file are followed as the browser follows them (a linked ~/.config,
// a browser folder linked into memory, a linked profile): the file's folder is
// resolved to its real path and opened once. The file itself is opened
// relative to that folder, without following a link in its own name and
// without waiting on a pipe, checked to be a regular file by its open
// descriptor, and only then read; anything else there is refused with the
// reason and never read. Nothing here writes or creates a file.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/unique_fd.h"
#include "platform/services/browser_profiles.h"

namespace privacy {

enum class ProfileFileState {
  Missing,  // nothing at the path (or its folder is missing)
  Regular,  // a regular file (or, for a folder, a real folder), open for reading
  Refused,  // something else, or it could not be opened: `why` says which
};

struct ProfileFile {
  ProfileFileState state = ProfileFileState::Missing;
  platform::UniqueFd fd{};  // open when Regular
  int64_t size = 0;         // when Regular
  std::string why{};        // when Refused: "a pipe", "Permission denied", ...
};

// A folder opened by its real path: every link on the way to it followed.
struct ProfileFolder {
  ProfileFileState state = ProfileFileState::Missing;
  platform::UniqueFd fd{};  // open (O_DIRECTORY) when Regular
  std::string path{};       // its real path when Regular, without a closing "/" (but "/" itself)
  std::string why{};        // when Refused
};

// Resolves `folder` (absolute) and opens it; nothing is logged.
ProfileFolder openProfileFolder(const std::string& folder);

// Opens the profile folder a scan read, by the real path it had then, and
// only when it is still that folder (the same device and inode) and the
// user's: a folder moved away and replaced, or swapped for a link to another
// profile, is refused with the reason. Nothing is logged.
ProfileFolder openScannedProfile(const std::string& path, const std::optional<platform::FolderIdentity>& identity);

// The folder at `relative` ("a/b") below the open `folder`, every component
// opened without following a link. Nothing is logged.
ProfileFolder openFolderIn(const ProfileFolder& folder, const std::string& relative);

// The one component `path` names directly in the open `folder` (by the path
// it was opened by), or nothing when it lies elsewhere.
std::optional<std::string> nameIn(const ProfileFolder& folder, const std::string& path);

// A path that reaches `name` in the folder open at `folderFd` itself, whatever the
// folder's own path leads to by now (the kernel's /proc/self/fd entry of its
// descriptor): for code that opens files by path, and the files beside them.
std::string pathThrough(int folderFd, const std::string& name);

// Opens `name`, one component of a path, in the folder open at `folderFd`,
// read-only, without following a link at `name`, without waiting on a pipe,
// and checks that it is a regular file. Nothing is logged. This is the door
// every file of a profile goes through.
ProfileFile openFileAt(int folderFd, const std::string& name);

// openProfileFolder of the path's folder, then openFileAt of its last
// component. Refusals are logged, once per call.
ProfileFile openProfileFile(const std::string& path);

// The whole content of the regular file at `path`, at most `maxBytes`;
// nothing when it is missing, refused, larger or unreadable (logged unless
// missing; `missing`, when given, tells that case apart).
std::optional<std::string> readProfileFile(const std::string& path, int64_t maxBytes, bool* missing = nullptr);
// The same for the file `name` in the folder open at `folderFd`; `path` is
// what a log line calls it.
std::optional<std::string> readProfileFileAt(int folderFd, const std::string& name, const std::string& path,
                                             int64_t maxBytes, bool* missing = nullptr);

// Whether `path` is a real folder (not a link to one). Something else there
// is logged; nothing there is not.
bool isProfileFolder(const std::string& path);

// What a file of this mode is, in the words of a refusal: "a pipe", "a
// folder", "a link"...
std::string fileKind(mode_t mode);

// One log line: the path a reader or cleaner leaves alone, and why.
void logRefused(const std::string& path, const std::string& why);

}  // namespace privacy
