/*
 * Files picture hashes by their distance to the hashes already in the tree and finds those near a
 * given one. put() makes the first picture the root and sends later ones down through Node::add();
 * query() skips the branches whose distance rules out a match and marks the nodes it hands out.
 */
#include "duplicates/bk_tree_service.h"

#include <algorithm>

namespace duplicates {

int64_t BKTreeService::calculateHamming(const Term& pic1, const Term& pic2) {
  const size_t common = std::min(pic1.size(), pic2.size());
  // Pic1 {1, 2, 3} against pic2 {1, 5} gives 1 + 1 = 2; swapped, it gives 1. Order matters when
  // lengths differ, so both walks pass the node's value first.
  int64_t distance = static_cast<int64_t>(pic1.size() - common);
  for (size_t i = 0; i < common; ++i) distance += pic1[i] != pic2[i];
  return distance;
}

BKTreeService::Node::Node(Term term, std::string name) : value(std::move(term)), name(std::move(name)) {}

void BKTreeService::Node::add(const Term& term, const std::string& newName) {
  // Iterative: a degenerate tree may be deep.
  Node* node = this;
  for (;;) {
    const int64_t distance = calculateHamming(node->value, term);
    if (distance == 0) {
      // The same picture filed twice must not be listed twice: exact
      // equality, so "a.jpg" can share a node with "a.jpg.png".
      if (node->name != newName &&
          std::find(node->sameName.begin(), node->sameName.end(), newName) == node->sameName.end()) {
        node->sameName.push_back(newName);
      }
      return;
    }
    // Everything below this child lies at exactly this distance from the node, which is what lets
    // a lookup skip it. A missing key gives an empty slot, filled at once.
    auto& child = node->children[distance];
    if (!child) {
      child = std::make_unique<Node>(term, newName);
      return;
    }
    node = child.get();
  }
}

void BKTreeService::Node::query(const Term& term, const std::string&, int64_t threshold, Results& results) {
  std::vector<Node*> pending{this};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    const int64_t distance = calculateHamming(node->value, term);
    // A node already taken is not reported again, but its children are still searched.
    if (distance <= threshold && !node->hasChoose) {
      results.insert(node->name);
      results.insert(node->sameName.begin(), node->sameName.end());
      node->hasChoose = true;
    }
    // The triangle inequality bounds where matches can hide; key 0 never exists.
    const int64_t lower = std::max<int64_t>(distance - threshold, 1);
    // At distance 7 and threshold 2, only children under keys 5 to 9 can hold a match.
    const int64_t upper = distance + threshold;
    // Happens for an exact hit with threshold 0 (1 > 0), and for negative thresholds.
    if (lower > upper) continue;
    for (auto it = node->children.lower_bound(lower); it != node->children.end() && it->first <= upper; ++it) {
      pending.push_back(it->second.get());
    }
  }
}

void BKTreeService::put(const Term& term, const std::string& name) {
  if (!root) {
    root = std::make_unique<Node>(term, name);
    return;
  }
  root->add(term, name);
}

BKTreeService::Results BKTreeService::query(const Term& term, const std::string& name, int64_t threshold) {
  Results results;
  if (root) root->query(term, name, threshold, results);
  return results;
}

BKTreeService BKTreeService::mkBKTree(const std::map<std::string, Term>& elems) {
  BKTreeService tree;
  for (const auto& [name, term] : elems) tree.put(term, name);
  return tree;
}

}  // namespace duplicates
