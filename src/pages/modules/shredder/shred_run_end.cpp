#include "pages/modules/shredder/shred_run_end.h"

#include <algorithm>

#include "platform/fs/url.h"

namespace pages {

ShredRunEnd shredRunEnd(const std::vector<std::string>& run, const std::map<std::string, int64_t>& sizes,
                        const std::unordered_set<std::string>& processed,
                        const std::unordered_set<std::string>& runFolders, const std::vector<std::string>& shredFile,
                        const std::vector<cleaning::ShredService::FolderSelection>& shredDict) {
  ShredRunEnd end;
  // One pass over the run; the rest works on its failures, usually few.
  std::unordered_set<std::string> failed;
  for (const std::string& entry : run)
    if (!processed.contains(entry) && failed.insert(entry).second) end.failed.push_back(entry);
  // Every string sent has its size recorded, once: the sizes' keys are the
  // run's entries, so a report of a string never sent counts for nothing.
  end.shreddedNumber = static_cast<int64_t>(sizes.size());
  for (const auto& [entry, size] : sizes) end.shreddedSize += size;
  for (const std::string& entry : failed) {
    const auto it = sizes.find(entry);
    if (it == sizes.end()) continue;
    --end.shreddedNumber;
    end.shreddedSize -= it->second;
  }
  for (const std::string& path : shredFile) {
    const std::string entry = platform::Url::fileURLWithPath(path).absoluteString();
    if (!processed.contains(entry) || !sizes.contains(entry)) end.filesLeft.push_back(path);
  }
  // A folder of the run recorded its files when the run started, so they
  // were all sent; it is done when none of them failed.
  for (const auto& [folder, files] : shredDict) {
    const bool done = runFolders.contains(folder) &&
                      (failed.empty() || std::none_of(files.begin(), files.end(),
                                                      [&](const std::string& file) { return failed.contains(file); }));
    if (!done) end.foldersKept.push_back(folder);
  }
  return end;
}

}  // namespace pages
