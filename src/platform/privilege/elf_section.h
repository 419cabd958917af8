#pragma once
// Reads one named section out of an ELF executable without running it: how
// a property list embedded in an executable is found (the helper tool carries
// its Info.plist and service definition this way).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The bytes of section `name` of the 64-bit ELF file at `path`, without
// trailing NUL padding. Nothing when the file is not such a file, is damaged,
// or has no section of that name.
std::optional<std::string> readElfSection(const std::string& path, std::string_view name);

}  // namespace platform
