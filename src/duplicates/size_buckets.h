#pragma once
// SizeBuckets: the Duplicate walk's files by exact byte size, kept compact
// for trees of millions of files: paths live in a few large blocks rather
// than one allocation each, and once the walk is over only the files that
// share their size with another are kept. Filled on "Duplicate-Queue", then
// handed to the hashing stage whole; not shared between threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "duplicates/candidate_walk.h"
#include "platform/media/md5.h"

namespace duplicates {

// A file as the walk saw it: its path (NUL-terminated, owned by the table
// that hands it out) and the device and inode of that one look.
struct BucketFile {
  const char* path;
  platform::FileIdentity identity;
};

class SizeBuckets {
 public:
  void add(int64_t size, std::string_view path, const platform::FileIdentity& identity);
  // Every file of a walk batch; its path block is kept as it is.
  void add(CandidateBatch batch);

  // Gathers the files by size, in the order they came within a size, and
  // drops every file alone at its size. Later add() calls are not allowed.
  void seal();

  // After seal(): the buckets, each of two files or more.
  size_t bucketCount() const { return bucketStart_.empty() ? 0 : bucketStart_.size() - 1; }
  int64_t bucketSize(size_t bucket) const { return bucketSizes_[bucket]; }
  std::span<const BucketFile> bucket(size_t bucket) const;

 private:
  // Copies `text` and a NUL into the current block.
  const char* keep(std::string_view text);

  struct Entry {
    int64_t size;
    uint64_t order;
    BucketFile file;
  };
  std::vector<Entry> files_;
  std::vector<BucketFile> sealed_;
  std::vector<size_t> bucketStart_;  // into sealed_, one past the last bucket at the end
  std::vector<int64_t> bucketSizes_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::vector<char>> batchBlocks_;
  size_t blockUsed_ = 0, blockSize_ = 0;
};

}  // namespace duplicates
