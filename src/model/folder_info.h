#pragma once
// FolderInfo is one node of a result tree: a file, a folder, an application,
// a group of copies or a browser entry. Scanners create nodes on their queues
// and hand them to the main queue with their category; from then on the
// catalogue, the pages and the clean share the same node, so a page's change
// of `checked` is what the clean sees. Nodes are compared by identity (compare
// the shared pointers) and live as long as some list holds them.
//
// Build one with designated fields, every field optional:
//   auto node = FolderInfo::make({.name = "a.txt", .size = 12});
// The static members below turn folders into nodes; they keep no state.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "platform/fs/fs.h"
#include "platform/fs/system_path.h"
#include "platform/fs/url.h"

namespace model {

struct FolderInfo;
using FolderInfoPtr = std::shared_ptr<FolderInfo>;
struct FolderUrl;
struct ChildrenInfo;
enum class FilterType;

// Checked states shared by nodes, categories and locations.
inline constexpr int64_t kUnchecked = 0;
inline constexpr int64_t kChecked = 1;
inline constexpr int64_t kPartlyChecked = -1;

struct FolderInfo {
  int64_t findex = 0;
  std::string name = "None";
  platform::IconRef icon = {};
  int64_t size = 0;
  platform::Color color = platform::Color::white();
  bool isFolder = false;
  platform::Date date = platform::distantPast();
  platform::Url url = platform::Url("~/.nonepath");
  bool isPackage = false;
  std::vector<FolderInfoPtr> children = {};
  bool hidden = false;
  int64_t checked = kUnchecked;
  std::string dbNumber = {};

  static FolderInfoPtr make() { return std::make_shared<FolderInfo>(); }
  static FolderInfoPtr make(FolderInfo fields) { return std::make_shared<FolderInfo>(std::move(fields)); }

  // ---- Walkers: static, synchronous on the caller's thread, keep nothing. ----
  // Progress handlers are kept beyond the call and run only on the main
  // queue, in walk order; filters run on the walking thread during the call.

  using ProgressHandler = std::function<void(const std::string& text, int64_t bytes)>;
  using PercentHandler = std::function<void(float fraction)>;
  // Given the entry's URL and the live enumerator positioned at it (its
  // level(), skipDescendants()); true admits the entry.
  using EnumeratorFilter = std::function<bool(const platform::Url& url, platform::fs::Enumerator& enumerator)>;
  using UrlFilter = std::function<bool(const platform::Url& url)>;
  using EntryFilter = std::function<FilterType(const platform::fs::Entry& entry)>;

  // The eleven values every walk reads for an entry, in their fixed order.
  static const std::vector<platform::fs::ResourceKey>& keysToRead();

  // The home folder path (canonical, no trailing "/").
  static std::string getUserHomeDirectory() { return platform::homeDirectory(); }

  // The node of one location with its direct entries as children (folders
  // among them carry their full size, not their contents). Null when nothing
  // is at the location or its values cannot be read. Reports once: the
  // location's path and final size.
  static FolderInfoPtr folderInfo(const FolderUrl& location, bool includeChildren = true,
                                  ProgressHandler progress = {});
  // The direct entries (hidden ones included) with their total size;
  // reports each entry.
  static ChildrenInfo childrenOfDirectory(const FolderUrl& folderURL, ProgressHandler progress);

  // As folderInfo, with the filter-admitted entries of every depth as one
  // flat list. An admitted folder is one node with its whole size and is not
  // entered; a rejected one is entered. Packages are never entered.
  static FolderInfoPtr filterFolderInfo(const FolderUrl& location, bool includeChildren,
                                        ProgressHandler progress, const EnumeratorFilter& filter);
  // The URL-only form also leaves out entries under "/var/folders" less than
  // four levels deep.
  static FolderInfoPtr filterFolderInfo(const FolderUrl& location, bool includeChildren,
                                        ProgressHandler progress, const UrlFilter& filter);
  static ChildrenInfo filterChildrenOfDirectory(const FolderUrl& folderURL, ProgressHandler progress,
                                                const EnumeratorFilter& filter);
  static ChildrenInfo filterChildrenOfDirectory(const FolderUrl& folderURL, ProgressHandler progress,
                                                const UrlFilter& filter);

  // Sum of the file sizes of everything below a folder, hidden files and
  // package contents included; 0 for a plain file or nothing.
  static int64_t getFolderSize(const platform::Url& url);

  // The entries of every depth that the filter admits, as one flat list,
  // hidden entries and package contents never visited. Posts one share per
  // readable top-level entry and a closing share that brings the walk's
  // shares to exactly 1; the bytes it reports add up to totalSize.
  static ChildrenInfo filesFromDirWithFilter(const FolderUrl& folderURL, ProgressHandler progress,
                                             PercentHandler showPercent, const EntryFilter& filter);
  // Path -> size of each visible subfolder of a folder; `filter` returning
  // true leaves a child out.
  static std::map<std::string, int64_t> getFolderUsageWithFilter(const platform::Url& url,
                                                                 const UrlFilter& filter);
  // Recursive size of a folder given as a plain path, leaving out every name
  // containing ".DS_Store". Prints what it visits.
  static int64_t fastFolderSizeAtFSRef(const std::string& theFilePath);
};

// One location of a catalogue category: the URL string, its kind ("Folder",
// "File", "Children" or "FolderWithChildren") and the checked state the nodes
// built from it start with.
struct FolderUrl {
  std::string url;
  std::string type = "Folder";
  int64_t checked = kUnchecked;

  bool operator==(const FolderUrl&) const = default;
};

// The result of a directory walk: the nodes found and their total size.
struct ChildrenInfo {
  std::vector<FolderInfoPtr> children = {};
  int64_t totalSize = 0;
};

// What a walk filter answers for one entry.
enum class FilterType {
  SkipSelf,             // no node; entries below are walked
  SkipChildren,         // a node; nothing below is walked
  SkipSelfAndChildren,  // neither
  NoSkip,               // a node, and the walk goes on below
};

}  // namespace model
