#include "duplicates/similar_lookup.h"

#include <unordered_set>

namespace duplicates {

std::vector<SimilarGroup> lookUpSimilarGroups(const PictureHashTable& table, BKTreeService& tree,
                                              int64_t threshold,
                                              const std::function<bool(const std::string&)>& mayAnchor) {
  std::vector<SimilarGroup> groups;
  if (!tree.root) return groups;
  // Every name a lookup returned: its node is taken, so it already belongs
  // to a group or has nothing untaken near it.
  std::unordered_set<std::string> taken;
  for (const auto& [path, hash] : table) {
    if (taken.count(path) || (mayAnchor && !mayAnchor(path))) continue;
    BKTreeService::Results results;
    tree.root->query(hash, path, threshold, results);
    taken.insert(results.begin(), results.end());
    if (results.size() > 1) groups.push_back({path, {results.begin(), results.end()}});
  }
  return groups;
}

}  // namespace duplicates
