#pragma once
// How the Privacy module opens a file in a browser's profile folder. The
// folder belongs to another program and may hold anything: a link, a pipe
// that never answers, a folder or socket where a file should be. A file is
// opened without following a link at its end and without waiting on a pipe,
// checked to be a regular file by its open descriptor, and only then read;
// anything else at the path is refused with one log line and never read.
// Nothing here writes or creates a file.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/unique_fd.h"

namespace privacy {

enum class ProfileFileState {
  Missing,  // nothing at the path (or its folder is missing)
  Regular,  // a regular file, open for reading
  Refused,  // something else, or it could not be opened: logged
};

struct ProfileFile {
  ProfileFileState state = ProfileFileState::Missing;
  platform::UniqueFd fd;  // open when Regular
  int64_t size = 0;       // when Regular
};

// Opens `path` read-only as described above. Refusals are logged, once per call.
ProfileFile openProfileFile(const std::string& path);

// The whole content of the regular file at `path`, at most `maxBytes`;
// nothing when it is missing, refused, larger or unreadable (logged unless
// missing; `missing`, when given, tells that case apart).
std::optional<std::string> readProfileFile(const std::string& path, int64_t maxBytes, bool* missing = nullptr);

// Whether `path` is a real folder (not a link to one). Something else there
// is logged; nothing there is not.
bool isProfileFolder(const std::string& path);

// One log line: the path a reader or cleaner leaves alone, and why.
void logRefused(const std::string& path, const std::string& why);

}  // namespace privacy
