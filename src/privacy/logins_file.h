#pragma once
// Firefox's saved logins (logins.json in the profile), edited in place: one
// JSON object whose "logins" array holds one object per login, found by its
// integer "id". Every other member, and every login left, keeps its value and
// place.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "privacy/profile_files.h"

namespace privacy::cleaning {

struct LoginsRemoval {
  // The ids that were in the file and are gone from it now.
  std::set<int64_t> removed;
};

// Takes the logins whose "id" is among `ids` out of the file, or every login
// when `all`, in one rewrite. A login without an integer "id" matches no id.
// The file is replaced atomically (a new file beside it, with its mode and
// owner, synced and renamed over it), and only when something changed.
// A missing file has nothing to remove. Nothing, with the file as it was,
// when it cannot be read, is not an object with a "logins" array, or cannot
// be written.
// The file is `name` in the open `profile`, read and replaced through it.
std::optional<LoginsRemoval> removeLogins(const ProfileFolder& profile, const std::string& name,
                                          const std::set<int64_t>& ids, bool all);

}  // namespace privacy::cleaning
