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
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/url.h"

namespace model {

struct FolderInfo;
using FolderInfoPtr = std::shared_ptr<FolderInfo>;

// Checked states shared by nodes, categories and locations.
inline constexpr int64_t kUnchecked = 0;
inline constexpr int64_t kChecked = 1;
inline constexpr int64_t kPartlyChecked = -1;

struct FolderInfo {
  int64_t findex = 0;
  std::string name = "None";
  platform::IconRef icon;
  int64_t size = 0;
  platform::Color color = platform::Color::white();
  bool isFolder = false;
  platform::Date date = platform::distantPast();
  platform::Url url = platform::Url("~/.nonepath");
  bool isPackage = false;
  std::vector<FolderInfoPtr> children;
  bool hidden = false;
  int64_t checked = kUnchecked;
  std::string dbNumber;

  static FolderInfoPtr make(FolderInfo fields = {}) { return std::make_shared<FolderInfo>(std::move(fields)); }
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
  std::vector<FolderInfoPtr> children;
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
