#include "duplicates/similar_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using duplicates::BKTreeService;
using duplicates::lookUpSimilarGroups;
using duplicates::PictureHashTable;
using duplicates::SimilarGroup;
using Term = BKTreeService::Term;

Term withBits(std::initializer_list<int> positions) {
  Term t(64, 0);
  for (int p : positions) t[p] = 1;
  return t;
}

// anchor -> sorted members
std::map<std::string, std::vector<std::string>> lookUp(const PictureHashTable& table, int64_t threshold,
                                                        const std::function<bool(const std::string&)>& mayAnchor = {}) {
  BKTreeService tree;
  for (const auto& [name, term] : table) tree.put(term, name);
  std::map<std::string, std::vector<std::string>> out;
  for (auto& group : lookUpSimilarGroups(table, tree, threshold, mayAnchor)) {
    std::sort(group.members.begin(), group.members.end());
    out[group.anchor] = group.members;
  }
  return out;
}

TEST(SimilarLookup, ChainsAreCutSoNoPictureIsInTwoGroups) {
  // A-B 2, B-C 3, A-C 5, threshold 3; the table's order is the lookup order.
  const Term a = withBits({}), b = withBits({0, 1}), c = withBits({0, 1, 2, 3, 4});
  EXPECT_EQ(lookUp({{"1A", a}, {"2B", b}, {"3C", c}}, 3),
            (std::map<std::string, std::vector<std::string>>{{"1A", {"1A", "2B"}}}));
  EXPECT_EQ(lookUp({{"1B", b}, {"2A", a}, {"3C", c}}, 3),
            (std::map<std::string, std::vector<std::string>>{{"1B", {"1B", "2A", "3C"}}}));
}

TEST(SimilarLookup, EqualHashesFallIntoOneGroupAnchoredByTheFirst) {
  const Term t = withBits({7, 9});
  EXPECT_EQ(lookUp({{"a.jpg", t}, {"a.jpg.png", t}, {"far", withBits({1, 2, 3, 4, 5, 6, 10, 11})}}, 3),
            (std::map<std::string, std::vector<std::string>>{{"a.jpg", {"a.jpg", "a.jpg.png"}}}));
}

TEST(SimilarLookup, PicturesThatMayNotAnchorCanStillJoin) {
  const Term t = withBits({3});
  auto noThumbs = [](const std::string& p) { return p.find("thumb") == std::string::npos; };
  EXPECT_EQ(lookUp({{"1thumb", t}, {"2photo", t}}, 3, noThumbs),
            (std::map<std::string, std::vector<std::string>>{{"2photo", {"1thumb", "2photo"}}}));
  EXPECT_TRUE(lookUp({{"1thumb", t}, {"2thumb", t}}, 3, noThumbs).empty());
}

TEST(SimilarLookup, RandomNeighbourhoodsNeverOverlap) {
  std::mt19937 random(99);
  PictureHashTable table;
  for (int i = 0; i < 400; ++i) {
    Term t(64);
    for (int k = 0; k < 64; ++k) t[k] = (i / 8 + k) % 3 == 0;  // 50 families of nearby hashes
    for (int flips = random() % 4; flips > 0; --flips) t[random() % 64] ^= 1;
    table["p" + std::to_string(1000 + i)] = t;
  }
  for (int threshold : {1, 3, 6, 12}) {
    SCOPED_TRACE(threshold);
    BKTreeService tree;
    for (const auto& [name, term] : table) tree.put(term, name);
    std::set<std::string> seen;
    for (const auto& group : lookUpSimilarGroups(table, tree, threshold, {})) {
      EXPECT_GE(group.members.size(), 2u);
      EXPECT_NE(std::find(group.members.begin(), group.members.end(), group.anchor), group.members.end());
      for (const auto& m : group.members) {
        EXPECT_TRUE(seen.insert(m).second) << m << " in two groups";
        EXPECT_LE(BKTreeService::calculateHamming(table.at(group.anchor), table.at(m)), threshold);
      }
    }
  }
}

}  // namespace
