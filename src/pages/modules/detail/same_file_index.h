#pragma once
// Where else a module's result lists a file: LargeAndOld File holds a big
// old file as two first-level records (a size and an age category) with
// equal URLs. The index is built once per result, over the URL hashes of
// all first-level records, and keeps only hashes met more than once, so a
// click finds the file's other records without walking a million of them.
//
// A result is told by its categories' file counts and first nodes (held, so
// their addresses cannot come back with another result); any change builds
// the index again at the next question. Every answer is checked against the
// catalogue, so a hash collision never names another file.
//
// Owned by its top page. Main queue only: it reads the catalogue.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "model/catalogue_records.h"

namespace pages {

class SameFileIndex {
 public:
  // The positions (findex) of the records of `url` in every category but
  // `except`, by category. Builds the index first when `categories` is not
  // the result it was built for.
  std::map<int64_t, std::vector<int64_t>> twins(const std::vector<model::Category>& categories, std::string_view url,
                                                int64_t except);
  // The same for many URLs at once (a Select All).
  std::map<int64_t, std::vector<int64_t>> twins(const std::vector<model::Category>& categories,
                                                const std::vector<std::string_view>& urls, int64_t except);

  // How many times the index was built (tests and the bench).
  int builds() const { return builds_; }

 private:
  struct Place {
    size_t hash;
    int64_t category;
    int64_t position;
  };
  bool builtFor(const std::vector<model::Category>& categories) const;
  void build(const std::vector<model::Category>& categories);
  void collect(const std::vector<model::Category>& categories, std::string_view url, int64_t except,
               std::map<int64_t, std::vector<int64_t>>& out) const;

  std::vector<Place> places_;  // grouped by hash; only hashes met twice or more
  // Open addressing from a hash to the first of its places (+1; 0 empty):
  // a lookup costs a probe or two, not a binary search's cache misses.
  std::vector<std::pair<size_t, size_t>> slots_;
  size_t mask_ = 0;
  std::vector<size_t> counts_;
  std::vector<model::FolderInfoPtr> firsts_;
  int builds_ = 0;
};

}  // namespace pages
