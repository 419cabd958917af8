#pragma once
// The category of one application: its own node, then one node per leftover,
// each measured on disk. The scan and the Trash watcher build them alike and
// differ only in the colour of the nodes and the date they show. Any thread;
// reads the disk and the bundle's Info.plist, keeps nothing.
#include <string>
#include <vector>

#include "model/catalogue_records.h"
#include "platform/core/types.h"

namespace uninstall {

struct NodeStyle {
  enum class DateShown { modification, access };
  platform::Color color = {};
  DateShown date = DateShown::modification;
};

// Nodes come out unchecked, the category with state 0 and no finder; its
// size is the application's plus that of every leftover. A path that cannot
// be read still gets its node, with the fallback name and size 0.
model::Category buildApplicationCategory(const std::string& bundlePath, const std::vector<std::string>& leftovers,
                                         const NodeStyle& style);

// The program's own image "App_Cache", shown where an item has no icon.
platform::IconRef appCacheImage();

}  // namespace uninstall
