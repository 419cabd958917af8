#pragma once
// What a shred run did, worked out at its end from what the helper reported
// as it went. An entry of the run counts as shredded only when processed()
// named it; every other entry of the run failed, whatever the final result
// and its list say (a list naming strings that were never sent changes
// nothing). A file picked one by one leaves the selection only when it was
// shredded, so picks made while the run went on stay; a picked folder stays
// selected (and on disk) when it was picked after the run started or its
// recorded files include one that was not shredded.
//
// Two steps, so that the work over the whole run (a million entries) stays
// off the main queue: tallyShredRun() over the run's own containers on any
// thread, then shredRunEnd() against the selection as it is then, on the
// main queue. Plain C++.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "cleaning/shred_service.h"

namespace pages {

struct ShredRunTally {
  int64_t shreddedNumber = 0;
  int64_t shreddedSize = 0;
  // The run's entries that were not shredded, in run order, and as a set.
  std::vector<std::string> failed;
  std::unordered_set<std::string> failedSet;
  // The files picked one by one (plain paths) that were shredded.
  std::unordered_set<std::string> shreddedFiles;
};

// `run`: the strings sent, each once; `sizes`: their sizes; `processed`: the
// strings the helper reported; `pickedFiles`: the files picked one by one
// when the run ended. Any thread.
ShredRunTally tallyShredRun(const std::vector<std::string>& run, const std::map<std::string, int64_t>& sizes,
                            const std::unordered_set<std::string>& processed,
                            const std::vector<std::string>& pickedFiles);

struct ShredRunEnd {
  int64_t shreddedNumber = 0;
  int64_t shreddedSize = 0;
  std::vector<std::string> failed;
  // The picked files that stay selected, in pick order.
  std::vector<std::string> filesLeft;
  // The picked folders that stay selected and on disk.
  std::vector<std::string> foldersKept;
};

// `runFolders`: the folders picked when the run started; `shredFile` and
// `shredDict`: the selection now.
ShredRunEnd shredRunEnd(ShredRunTally tally, const std::unordered_set<std::string>& runFolders,
                        const std::vector<std::string>& shredFile,
                        const std::vector<cleaning::ShredService::FolderSelection>& shredDict);

}  // namespace pages
