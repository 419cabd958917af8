#include "pages/modules/shredder/shred_run_end.h"

#include <algorithm>

#include "platform/fs/url.h"

namespace pages {

ShredRunTally tallyShredRun(const std::vector<std::string>& run, const std::map<std::string, int64_t>& sizes,
                            const std::unordered_set<std::string>& processed,
                            const std::vector<std::string>& pickedFiles) {
  ShredRunTally tally;
  for (const std::string& entry : run)
    if (!processed.contains(entry) && tally.failedSet.insert(entry).second) tally.failed.push_back(entry);
  // Every string sent has its size recorded, once: the sizes' keys are the
  // run's entries, so a report of a string never sent counts for nothing.
  tally.shreddedNumber = static_cast<int64_t>(sizes.size());
  for (const auto& [entry, size] : sizes) tally.shreddedSize += size;
  for (const std::string& entry : tally.failedSet) {
    const auto it = sizes.find(entry);
    if (it == sizes.end()) continue;
    --tally.shreddedNumber;
    tally.shreddedSize -= it->second;
  }
  for (const std::string& path : pickedFiles) {
    const std::string entry = platform::Url::fileURLWithPath(path).absoluteString();
    if (processed.contains(entry) && sizes.contains(entry)) tally.shreddedFiles.insert(path);
  }
  return tally;
}

ShredRunEnd shredRunEnd(ShredRunTally tally, const std::unordered_set<std::string>& runFolders,
                        const std::vector<std::string>& shredFile,
                        const std::vector<cleaning::ShredService::FolderSelection>& shredDict) {
  ShredRunEnd end{tally.shreddedNumber, tally.shreddedSize, std::move(tally.failed), {}, {}};
  for (const std::string& path : shredFile)
    if (!tally.shreddedFiles.contains(path)) end.filesLeft.push_back(path);
  // A folder of the run recorded its files when the run started, so they
  // were all sent; it is done when none of them failed.
  const auto& failed = tally.failedSet;
  for (const auto& [folder, files] : shredDict) {
    const bool done = runFolders.contains(folder) &&
                      (failed.empty() || std::none_of(files.begin(), files.end(),
                                                      [&](const std::string& file) { return failed.contains(file); }));
    if (!done) end.foldersKept.push_back(folder);
  }
  return end;
}

}  // namespace pages
