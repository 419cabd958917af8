#pragma once
// CandidateWalk: the first stage of both the Duplicate and the Similar scan.
// It lists the scanned folder (hidden items left out; the count of listed
// items sets the scan's share, 1 / (N + 2)), reports each listed item's URL,
// walks each listed folder below it (hidden items, Back_List names and
// package contents left out) and hands out the files that qualify, in
// batches. Each entry costs at most one fstatat: folders are told by the
// listing's entry type, and a file is looked at only when its name may
// qualify. What that one call learnt (size, device and inode) travels with
// the candidate, so later stages need not ask again. Symbolic links are
// never followed. A folder that cannot be opened or listed is passed over
// and named in the walk's outcome.
//
// Made and run on the scan's calling thread; it posts progress through the
// scan's reporter.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "duplicates/scan_outcome.h"
#include "duplicates/scan_reporter.h"
#include "platform/media/md5.h"

namespace duplicates {

// Regular files as the walk saw them, handed out together: their paths sit
// in one block, so a batch costs two allocations however many files it has.
class CandidateBatch {
 public:
  struct File {
    size_t pathOffset;  // into the block; the path ends with a NUL
    int64_t size;
    platform::FileIdentity identity;
  };

  // The path is `folder` + "/" + `name`, or `folder` alone when `name` is empty.
  void add(std::string_view folder, std::string_view name, int64_t size, const platform::FileIdentity& identity);

  size_t count() const { return files_.size(); }
  const std::vector<File>& files() const { return files_; }
  const char* path(const File& file) const { return paths_.data() + file.pathOffset; }
  // The block itself, for a table that keeps the paths where they are (the
  // offsets stay valid in it).
  std::vector<char> takePaths() { return std::move(paths_); }

 private:
  std::vector<char> paths_;
  std::vector<File> files_;
};

struct WalkRules {
  // Whether a file's name may qualify; every name when unset. Asked before
  // the file is looked at.
  std::function<bool(std::string_view name)> wantsName;
  // A regular file qualifies when its size is strictly above this.
  int64_t sizeAbove = -1;
  // Whether every listed item earns a share (Similar), or a listed file only
  // when it qualifies (Duplicate). Listed folders and skipped names always do.
  bool sharePerListedItem = false;
  size_t batchSize = 512;
};

class CandidateWalk {
 public:
  // Lists `folder` at once; a folder that cannot be listed lists nothing.
  explicit CandidateWalk(const std::string& folder);

  // N, the number of listed items.
  int64_t itemCount() const { return static_cast<int64_t>(items_.size()); }

  // Walks and hands every qualifying file to `deliver`, in batches of at most
  // rules.batchSize, the last one when the walk is over. Answers the folders
  // it could not read, the scanned one first when it could not be listed.
  ScanOutcome run(ScanReporter& reporter, const WalkRules& rules,
                  const std::function<void(CandidateBatch)>& deliver) const;

 private:
  struct Item {
    std::string path;
    bool isDirectory = false;
    bool isRegularFile = false;
    int64_t size = 0;
    platform::FileIdentity identity;
  };
  std::string folder_;
  bool listed_ = false;
  std::vector<Item> items_;
};

}  // namespace duplicates
