#include "pages/modules/shredder/shred_run_end.h"

#include <algorithm>

#include "platform/fs/url.h"

namespace pages {

ShredRunEnd shredRunEnd(const std::vector<std::string>& run, const std::map<std::string, int64_t>& sizes,
                        const std::unordered_set<std::string>& processed, const std::vector<std::string>& shredFile,
                        const std::vector<cleaning::ShredService::FolderSelection>& shredDict) {
  ShredRunEnd end;
  std::unordered_set<std::string> shredded;
  shredded.reserve(run.size());
  for (const std::string& entry : run) {
    if (!processed.contains(entry)) {
      end.failed.push_back(entry);
      continue;
    }
    // An entry sent twice counts once.
    if (!shredded.insert(entry).second) continue;
    ++end.shreddedNumber;
    if (auto it = sizes.find(entry); it != sizes.end()) end.shreddedSize += it->second;
  }
  for (const std::string& path : shredFile)
    if (!shredded.contains(platform::Url::fileURLWithPath(path).absoluteString())) end.filesLeft.push_back(path);
  for (const auto& [folder, files] : shredDict) {
    const bool allGone =
        std::all_of(files.begin(), files.end(), [&](const std::string& file) { return shredded.contains(file); });
    if (!allGone) end.foldersKept.push_back(folder);
  }
  return end;
}

}  // namespace pages
