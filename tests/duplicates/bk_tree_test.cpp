#include "duplicates/bk_tree_service.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using duplicates::BKTreeService;
using Term = BKTreeService::Term;
using Results = BKTreeService::Results;

// A term at distance `d` from all zeros.
Term ones(int d) {
  Term t(64, 0);
  for (int i = 0; i < d; ++i) t[i] = 1;
  return t;
}
Term shifted(int from, int d) {
  Term t(64, 0);
  for (int i = from; i < from + d; ++i) t[i] = 1;
  return t;
}

TEST(BKTree, HammingCountsDifferingPositionsEitherWayRound) {
  Term a(64, 0), b(64, 0);
  for (int i : {0, 5, 9, 20, 33, 47, 63}) b[i] = i % 3 + 1;
  EXPECT_EQ(BKTreeService::calculateHamming(a, b), 7);
  EXPECT_EQ(BKTreeService::calculateHamming(b, a), 7);
  EXPECT_EQ(BKTreeService::calculateHamming(b, b), 0);
  EXPECT_EQ(BKTreeService::calculateHamming(Term{1, 2, 3}, Term{1}), 2);  // missing positions differ
}

TEST(BKTree, FilesByDistanceAndSharesNodesForEqualTerms) {
  BKTreeService tree;
  EXPECT_TRUE(tree.query(ones(0), "q", 64).empty());  // empty tree

  tree.put(ones(0), "root");
  tree.put(ones(3), "three");
  tree.put(shifted(10, 3), "three-too");  // also 3 from the root: goes below "three"
  ASSERT_TRUE(tree.root);
  EXPECT_EQ(tree.root->name, "root");
  ASSERT_EQ(tree.root->children.count(3), 1u);
  const auto& three = *tree.root->children.at(3);
  EXPECT_EQ(three.name, "three");
  EXPECT_EQ(three.children.count(6), 1u);

  tree.put(ones(3), "a.jpg.png");
  tree.put(ones(3), "a.jpg");      // a substring of another name is still another picture
  tree.put(ones(3), "a.jpg");      // the same picture twice is listed once
  tree.put(ones(3), "three");
  EXPECT_EQ(three.sameName, (std::vector<std::string>{"a.jpg.png", "a.jpg"}));
}

TEST(BKTree, LookupTakesWhatItReturns) {
  BKTreeService tree;
  tree.put(ones(0), "root");
  tree.put(ones(1), "one");
  tree.put(ones(1), "one-again");
  tree.put(ones(2), "two");
  tree.put(ones(5), "five");

  EXPECT_EQ(tree.query(ones(0), "q", 2), (Results{"root", "one", "one-again", "two"}));
  EXPECT_TRUE(tree.query(ones(0), "q", 2).empty());  // all taken
  // A taken node adds nothing but the search goes on below it.
  EXPECT_EQ(tree.query(ones(1), "q", 4), (Results{"five"}));
}

TEST(BKTree, ChildWindowFollowsTheTriangleInequality) {
  // Key 5 of the root is visited from distance 4 with threshold 1 (window
  // [3, 5]) but not from distance 1 with threshold 2 (window [1, 3]).
  BKTreeService tree;
  tree.put(ones(0), "root");
  tree.put(ones(5), "five");
  EXPECT_EQ(tree.query(ones(4), "q", 1), (Results{"five"}));

  BKTreeService other;
  other.put(ones(0), "root");
  other.put(ones(5), "five");
  EXPECT_EQ(other.query(ones(1), "q", 2), (Results{"root"}));
}

TEST(BKTree, ThresholdsBelowOneDoNotCrash) {
  BKTreeService tree;
  tree.put(ones(0), "root");
  tree.put(ones(1), "one");
  EXPECT_EQ(tree.query(ones(0), "q", 0), (Results{"root"}));
  EXPECT_TRUE(tree.query(ones(1), "q", -3).empty());
}

TEST(BKTree, LookupsMatchABruteForceSearch) {
  std::mt19937 random(1234);
  for (int threshold : {0, 1, 3, 8, 20}) {
    SCOPED_TRACE(threshold);
    std::vector<Term> terms;
    // Clusters of nearby terms, so small thresholds find something too.
    for (int c = 0; c < 40; ++c) {
      Term base(64);
      for (auto& v : base) v = random() % 2;
      for (int k = 0; k < 6; ++k) {
        Term t = base;
        for (int flips = random() % 6; flips > 0; --flips) t[random() % 64] ^= 1;
        terms.push_back(t);
      }
    }
    BKTreeService tree;
    std::vector<std::string> names;
    for (size_t i = 0; i < terms.size(); ++i) {
      names.push_back("p" + std::to_string(i));
      tree.put(terms[i], names.back());
    }
    std::vector<bool> taken(terms.size(), false);
    for (size_t q = 0; q < terms.size(); q += 7) {
      // Brute force: every untaken picture within the threshold, where
      // pictures with equal terms are taken together.
      Results expected;
      for (size_t i = 0; i < terms.size(); ++i)
        if (!taken[i] && BKTreeService::calculateHamming(terms[i], terms[q]) <= threshold) expected.insert(names[i]);
      for (size_t i = 0; i < terms.size(); ++i)
        if (expected.count(names[i]))
          for (size_t j = 0; j < terms.size(); ++j)
            if (terms[j] == terms[i]) expected.insert(names[j]), taken[j] = true;
      EXPECT_EQ(tree.query(terms[q], names[q], threshold), expected) << "query " << q;
    }
  }
}

}  // namespace
