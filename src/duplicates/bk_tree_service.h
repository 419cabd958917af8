#pragma once
// BKTreeService: the metric tree in which one similar-picture scan files every
// picture hash, keyed by Hamming distance, so that a lookup finds every hash
// within a threshold without comparing against all of them. Pictures with
// equal hashes share a node. A lookup takes the nodes it returns, so each
// picture is handed out at most once per tree.
//
// One scan creates the tree, fills it from its insert queue and then hands it
// to the grouping step, which alone looks things up; the tree dies with that
// step. It has no locks: filing and lookups must never overlap.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace duplicates {

class BKTreeService {
 public:
  using Term = std::vector<int64_t>;
  using Results = std::unordered_set<std::string>;

  struct Node {
    Node(Term term, std::string name);

    // Files a picture below this node.
    void add(const Term& term, const std::string& name);
    // Adds the names of every untaken node of this subtree within
    // `threshold` (inclusive) of `term` and takes those nodes. `name` plays
    // no part in the search. A threshold below 0 finds nothing.
    void query(const Term& term, const std::string& name, int64_t threshold, Results& results);

    Term value;                          // the term of the first picture filed here
    std::string name;                    // that picture
    std::vector<std::string> sameName;   // later pictures with an equal term
    std::map<int64_t, std::unique_ptr<Node>> children;  // by distance to value, keys >= 1
    bool hasChoose = false;              // taken by a lookup
  };

  void put(const Term& term, const std::string& name);
  Results query(const Term& term, const std::string& name, int64_t threshold);

  static BKTreeService mkBKTree(const std::map<std::string, Term>& elems);
  // Positions of pic1 at which pic2 differs; positions pic2 lacks count as
  // differing.
  static int64_t calculateHamming(const Term& pic1, const Term& pic2);

  std::unique_ptr<Node> root;
};

}  // namespace duplicates
