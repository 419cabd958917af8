#pragma once
// Where built-in absolute locations and the home folder live. The product uses
// "/" and the user's real home; tests point both at a temporary folder so no
// test ever reads or writes the real system.
#include <string>
#include <string_view>

namespace platform {

// Maps a built-in absolute location ("/Applications", "/var/log") below the
// system root. With the default root "/" the path comes back unchanged.
std::string systemPath(std::string_view absolutePath);

// The user's home folder, canonical (no symlinked component), without a
// trailing "/". From $HOME when set, else the password database.
std::string homeDirectory();

// The login name of the current user (password database).
std::string userName();

// Test seams. Not thread-safe against concurrent readers: set them before a
// test starts its work.
void setSystemRootForTesting(std::string root);
void setHomeDirectoryForTesting(std::string home);

}  // namespace platform
