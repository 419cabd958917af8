#include "support/file_tree.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::map<std::string, std::string> fileTreeContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      files[entry.path().string()] = "(folder or link)";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace testsupport
