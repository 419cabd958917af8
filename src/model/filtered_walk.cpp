// The filtered deep walk with its percentage shares, the subfolder usage and
// the plain-path recursive size.
#include <cstdio>
#include <system_error>

#include "model/folder_info.h"
#include "model/walk_support.h"
#include "platform/core/dispatch.h"

namespace model {
namespace fs = platform::fs;

namespace {

// Deeper entries report with the next shallower one, so a deep tree does not
// flood the main queue.
constexpr int kDeepestReportedLevel = 4;

// Visible top-level entries of a folder, readable or not; nullopt when the
// folder cannot be listed.
std::optional<int> countTopLevelEntries(const std::string& path) {
  bool failed = false;
  fs::Enumerator listing(path,
                         {.skipsSubdirectoryDescendants = true, .skipsPackageDescendants = true,
                          .skipsHiddenFiles = true},
                         [&failed](const platform::Url&, std::error_code) {
                           failed = true;
                           return false;
                         });
  if (!listing.isOpen()) return std::nullopt;
  int count = 0;
  while (listing.next()) ++count;
  if (failed) return std::nullopt;
  return count;
}

void postPercent(const std::shared_ptr<const FolderInfo::PercentHandler>& sink, float fraction) {
  if (!sink) return;
  platform::dispatch::mainQueue()->async([sink, fraction] { (*sink)(fraction); });
}

}  // namespace

ChildrenInfo FolderInfo::filesFromDirWithFilter(const FolderUrl& folderURL, ProgressHandler progress,
                                                PercentHandler showPercent, const EntryFilter& filter) {
  ChildrenInfo result;
  std::string path = walk::locationPath(folderURL);
  walk::ProgressSink progressSink = walk::progressSink(std::move(progress));
  auto percentSink =
      showPercent ? std::make_shared<const PercentHandler>(std::move(showPercent)) : nullptr;

  // One share per top-level entry and one closing share. The closing share
  // carries whatever the entries did not send (unreadable entries, a failed
  // listing), so one walk's shares always add up to exactly 1.
  const int topLevelCount = countTopLevelEntries(path).value_or(1);
  const float share = 1.0f / static_cast<float>(topLevelCount + 1);
  int sharesSent = 0;
  float sent = 0;

  int64_t unreported = 0;
  fs::Enumerator walker(path, {.skipsPackageDescendants = true, .skipsHiddenFiles = true});
  while (walker.next()) {
    const fs::Entry* entry = walker.entry();
    if (!entry) {
      walk::printLine("Error reading file attributes from " + walker.url().absoluteString());
      continue;
    }
    // An entry that appeared after the count gets no share of its own.
    if (walker.level() == 1 && sharesSent < topLevelCount) {
      ++sharesSent;
      sent += share;
      postPercent(percentSink, share);
    }

    switch (filter(*entry)) {
      case FilterType::SkipSelf:
        continue;
      case FilterType::SkipSelfAndChildren:
        walker.skipDescendants();
        continue;
      case FilterType::SkipChildren:
        walker.skipDescendants();
        break;
      case FilterType::NoSkip:
        break;
    }

    int64_t size = entry->fileSize.value_or(0);
    result.totalSize += size;
    unreported += size;
    if (walker.level() <= kDeepestReportedLevel) {
      walk::postProgress(progressSink, entry->path, unreported);
      unreported = 0;
    }
    FolderInfoPtr node = walk::entryNode(*entry, size, static_cast<int64_t>(result.children.size()),
                                         folderURL.checked);
    node->color = platform::Color{.red = 0, .green = 0, .blue = 0, .alpha = 1};
    result.children.push_back(std::move(node));
  }
  if (unreported > 0) walk::postProgress(progressSink, "", unreported);
  postPercent(percentSink, 1.0f - sent);
  return result;
}

std::map<std::string, int64_t> FolderInfo::getFolderUsageWithFilter(const platform::Url& url,
                                                                    const UrlFilter& filter) {
  std::map<std::string, int64_t> usage;
  auto children = fs::contentsOfDirectory(url.path(), /*skipsHiddenFiles=*/true);
  if (!children) return usage;
  for (const fs::Entry& child : *children) {
    if (filter && filter(child.url())) continue;
    if (!child.isDirectory) continue;
    usage[child.path] = walk::folderSizeAtPath(child.path);
  }
  return usage;
}

int64_t FolderInfo::fastFolderSizeAtFSRef(const std::string& theFilePath) {
  const bool exists = fs::fileExists(theFilePath);
  walk::printLine(theFilePath);
  walk::printLine(exists ? "true" : "false");
  if (!exists) return 0;
  auto names = fs::contentsOfDirectory(theFilePath);
  if (!names) return 0;
  int64_t total = 0;
  for (const fs::Entry& child : *names) {
    if (child.name.find(".DS_Store") != std::string::npos) continue;
    walk::printLine("file://" + theFilePath + "/" + child.name);
    total += child.isDirectory ? fastFolderSizeAtFSRef(child.path) : child.fileSize.value_or(0);
  }
  return total;
}

}  // namespace model
