#pragma once
// What a Duplicate or Similar scan could not look at, beside the groups it
// found: the folder it scanned and the folders that could not be opened or
// listed (the scanned folder itself first, when it was one of them). A page
// that has no group to show tells an empty folder from an unreadable one by
// it. A plain value: the walk makes it, the scan's reporter carries it to
// the step that publishes the groups.
#include <cstddef>
#include <string>
#include <vector>

namespace duplicates {

struct ScanOutcome {
  // The unreadable folders named, at most; the count goes on.
  static constexpr size_t kNamed = 8;

  std::string folder;
  std::vector<std::string> unreadable;  // the first kNamed, in walk order
  size_t unreadableCount = 0;

  void addUnreadable(std::string path) {
    if (unreadable.size() < kNamed) unreadable.push_back(std::move(path));
    ++unreadableCount;
  }
  bool folderUnreadable() const { return !unreadable.empty() && unreadable.front() == folder; }
};

}  // namespace duplicates
