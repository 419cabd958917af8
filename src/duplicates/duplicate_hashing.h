#pragma once
// The hashing and collation stages of the duplicate finder: from the bucket
// table of the walk (files by exact byte size) to the digest table (files by
// MD5 of their whole content). Buckets go to five hashing queues in work
// items of several buckets, largest first, each item to the queue with the
// fewest bytes so far; one sixth queue owns every write to the digest table
// and takes one item's digests at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <span>

#include "duplicates/size_buckets.h"

namespace duplicates {

// Byte size -> file URL strings of that size, in walk order.
using SizeAndPath = std::unordered_map<int64_t, std::vector<std::string>>;
// MD5 text -> file URL strings with that digest.
using MD5AndPath = std::unordered_map<std::string, std::vector<std::string>>;

// A file whose first kPrefixBytes no other file of its bucket shares cannot
// have a twin, so its whole-file digest is never computed.
inline constexpr uint64_t kPrefixBytes = 4096;

// The (digest, index) pairs of one bucket's files that may have a twin, in
// bucket order. Files that cannot be read are left out, as are files whose
// first block no other file of the bucket shares, and every name after the
// first of one file (hard links, a second mount). Each file is opened once;
// its digest is the MD5 of its whole content, though copies proven
// byte-identical are digested once. With `onlyTwins`, only files with a twin
// in the bucket are given, and a file proven unlike all others is never
// digested.
// `walkedSize`, when not negative, is the size the walk saw for every file of
// the bucket: each file is then taken to be the regular file of the identity
// the walk saw (see HashedFile) rather than asked again.
std::vector<std::pair<std::string, size_t>> digestFiles(std::span<const BucketFile> files, bool onlyTwins,
                                                        int64_t walkedSize = -1);
// Every file that may have a twin, for URL strings: (digest, URL string) pairs.
std::vector<std::pair<std::string, std::string>> digestBucket(const std::vector<std::string>& urls);

// Hashes every bucket holding two or more files and runs `collated` once,
// on one of the stage's queues, with the finished digest table. Returns at
// once. A file alone at its size is never read. The table is sealed here.
void hashSizeBuckets(SizeBuckets buckets, std::function<void(MD5AndPath)> collated);
void hashBuckets(SizeAndPath sizeAndPath, std::function<void(MD5AndPath)> collated);

}  // namespace duplicates
