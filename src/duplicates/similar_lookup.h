#pragma once
// The lookup stage of the similar-picture grouping: for each picture in turn,
// the untaken pictures within the threshold of it become its group. Plain
// data in, plain data out; the grouping step runs it on its own serial queue.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "duplicates/bk_tree_service.h"

namespace duplicates {

// A picture's path to its hash, as the scan's insert queue filed them.
using PictureHashTable = std::map<std::string, BKTreeService::Term>;

struct SimilarGroup {
  std::string anchor;                // the picture whose lookup made the group
  std::vector<std::string> members;  // the lookup's results, anchor included, no order
};

// Looks up every picture of `table` in table order. A picture that an earlier
// lookup already took is in a group (or stands alone) and starts no lookup,
// so no picture is in two groups. `mayAnchor` can keep a picture from
// starting a lookup; it can still be taken by another's. Lookups that find
// fewer than two pictures make no group. The tree's taken marks change.
std::vector<SimilarGroup> lookUpSimilarGroups(const PictureHashTable& table, BKTreeService& tree,
                                              int64_t threshold,
                                              const std::function<bool(const std::string&)>& mayAnchor);

}  // namespace duplicates
