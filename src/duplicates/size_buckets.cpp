/*
 * Stores paths in shared character blocks and groups the files by size. Both ways of adding append
 * to one flat list; seal() sorts it and copies the files that share a size into sealed_, which
 * bucket() gives out as views. So seal() has to run before bucket(), and the views and paths last
 * no longer than this object.
 */
#include "duplicates/size_buckets.h"

#include <algorithm>
#include <cstring>

namespace duplicates {
namespace {

constexpr size_t kBlockBytes = 1 << 20;

}  // namespace

const char* SizeBuckets::keep(std::string_view text) {
  const size_t need = text.size() + 1;
  // A path is kept in one piece: if it does not fit, the rest of the block stays unused, and one
  // longer than kBlockBytes gets a block of its own size.
  if (blocks_.empty() || blockUsed_ + need > blockSize_) {
    blockSize_ = std::max(kBlockBytes, need);
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* copy = blocks_.back().get() + blockUsed_;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  blockUsed_ += need;
  return copy;
}

void SizeBuckets::add(int64_t size, std::string_view path, const platform::FileIdentity& identity) {
  files_.push_back({size, files_.size(), {keep(path), identity}});
}

void SizeBuckets::add(CandidateBatch batch) {
  const std::vector<char>& block = batchBlocks_.emplace_back(batch.takePaths());
  for (const auto& file : batch.files())
    files_.push_back({file.size, files_.size(), {block.data() + file.pathOffset, file.identity}});
}

void SizeBuckets::seal() {
  std::sort(files_.begin(), files_.end(),
            [](const Entry& a, const Entry& b) { return a.size != b.size ? a.size < b.size : a.order < b.order; });
  // The survivors' paths move to fresh blocks, so the paths of the files
  // alone at their size are freed with the old ones.
  auto oldBlocks = std::move(blocks_);
  // The old lists must outlive the loop below, which still reads paths from them.
  auto oldBatchBlocks = std::move(batchBlocks_);
  batchBlocks_.clear();
  blocks_.clear();
  blockUsed_ = blockSize_ = 0;
  bucketStart_.clear();
  bucketSizes_.clear();
  for (size_t i = 0; i < files_.size();) {
    size_t end = i + 1;
    while (end < files_.size() && files_[end].size == files_[i].size) ++end;
    if (end - i >= 2) {
      // Sizes 5, 7, 5, 9, 9 end as bucketSizes_ {5, 9} and bucketStart_ {0, 2, 4}.
      bucketStart_.push_back(sealed_.size());
      bucketSizes_.push_back(files_[i].size);
      for (size_t k = i; k < end; ++k) sealed_.push_back({keep(files_[k].file.path), files_[k].file.identity});
    }
    i = end;
  }
  files_ = {};  // frees the walk's list
  bucketStart_.push_back(sealed_.size());
}

std::span<const BucketFile> SizeBuckets::bucket(size_t bucket) const {
  return {sealed_.data() + bucketStart_[bucket], bucketStart_[bucket + 1] - bucketStart_[bucket]};
}

}  // namespace duplicates
