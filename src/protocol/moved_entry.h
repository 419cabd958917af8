#pragma once
// A moved file's entry in a move's final list. Every string on the wire is
// UTF-8 text, and a file name need not be: the entry is the new path as it
// is when it is text, and the path's file URL string ("file://" and the
// percent-encoded path) when it is not. A path starts with "/" and a URL
// string never does, so the receiver tells the two apart.
#include <optional>
#include <string>
#include <string_view>

namespace helper {

std::string movedEntry(const std::string& newPath);

// The path an entry names: a path as it is, a file URL string decoded;
// nothing for anything else.
std::optional<std::string> movedPathOf(std::string_view entry);

}  // namespace helper
