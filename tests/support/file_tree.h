#pragma once
// Every entry below a folder with its content, to show a walk left a tree
// as it found it: regular files by their bytes, folders and links by a
// marker. Any thread.
#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

std::map<std::string, std::string> fileTreeContents(const std::filesystem::path& folder);

}  // namespace testsupport
