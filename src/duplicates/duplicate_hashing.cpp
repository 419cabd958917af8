#include "duplicates/duplicate_hashing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "duplicates/hashed_file.h"
#include "model/services.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"

namespace duplicates {

namespace dispatch = platform::dispatch;

namespace {

// Descriptors one bucket task keeps open between the screen and the digests;
// files beyond it are opened again when needed (rare: a bucket of many large
// files).
constexpr size_t kOpenFiles = 64;
// Classes of equal content kept per first block, each compared with the next
// file of that block.
constexpr size_t kRepresentatives = 3;

std::string hexOf(const platform::Md5::Digest& digest) { return platform::toHex(digest.data(), digest.size()); }

struct Screened {
  size_t index;      // in the bucket
  HashedFile file;
  uint64_t headKey;  // the first block's hash
  bool wholeFile;    // the first block was all of it
  // Where a file that was all head keeps its bytes until it is known whether
  // any other file shares its first block.
  size_t headOffset = 0, headLength = 0;
  platform::Md5::Digest digest{};
  bool digested = false;
};

struct IdentityHash {
  size_t operator()(const platform::FileIdentity& id) const {
    return std::hash<uint64_t>{}(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

// Keeps the count of open descriptors under kOpenFiles.
class OpenFiles {
 public:
  explicit OpenFiles(std::span<const BucketFile> files) : files_(files) {}
  bool use(Screened& s) {
    if (s.file.isOpen()) return true;
    if (!s.file.reopen(files_[s.index].path)) return false;
    ++open_;
    return true;
  }
  void kept() { ++open_; }
  void release(Screened& s) {
    if (!s.file.isOpen()) return;
    s.file.close();
    --open_;
  }
  bool full() const { return open_ >= kOpenFiles; }

 private:
  std::span<const BucketFile> files_;
  size_t open_ = 0;
};

}  // namespace

std::vector<std::pair<std::string, size_t>> digestFiles(std::span<const BucketFile> files, bool onlyTwins,
                                                        int64_t walkedSize) {
  std::vector<Screened> screened;
  screened.reserve(files.size());
  OpenFiles open(files);
  // One file under two names (hard links, a folder mounted twice) is no copy
  // of itself: removing one name frees nothing, and through a second mount
  // it removes the only copy. The first readable name stands for the file.
  std::unordered_set<platform::FileIdentity, IdentityHash> seen;
  auto known = [&seen](const platform::FileIdentity& id) { return seen.contains(id); };
  std::array<uint8_t, kPrefixBytes> head;
  std::unordered_map<uint64_t, int> headCount;
  // Most small files are alone at their first block and need no digest at
  // all: their bytes wait here instead of being digested at once.
  std::vector<uint8_t> wholeHeads;

  for (size_t i = 0; i < files.size(); ++i) {
    if (known(files[i].identity)) continue;
    HashedFile file = walkedSize >= 0 ? HashedFile(files[i].path, files[i].identity, walkedSize)
                                      : HashedFile(std::string(files[i].path));
    if (!file.isOpen() || known(file.identity())) continue;
    bool wholeFile = false;
    const int64_t length = file.readHead(head.data(), head.size(), wholeFile);
    if (length < 0) continue;  // unreadable: never part of a group
    seen.insert(files[i].identity);
    seen.insert(file.identity());
    const std::string_view bytes(reinterpret_cast<const char*>(head.data()), static_cast<size_t>(length));
    Screened s{i, std::move(file), std::hash<std::string_view>{}(bytes), wholeFile};
    if (wholeFile) {
      // All of it is at hand: keeping its bytes costs less than keeping it open.
      s.headOffset = wholeHeads.size();
      s.headLength = bytes.size();
      wholeHeads.insert(wholeHeads.end(), head.data(), head.data() + length);
      s.file.close();
    } else if (open.full()) {
      s.file.close();
    } else {
      open.kept();
    }
    ++headCount[s.headKey];
    screened.push_back(std::move(s));
  }

  // A file that is all head is digested from the bytes kept. Longer files
  // with one first block are sorted into classes of equal content by
  // comparing each with the first file of every class so far, so a set of
  // copies costs one digest and cheap comparisons. A few classes are kept
  // per first block; a file unlike all of them is digested itself. A file
  // that is all head is never the equal of a longer one that begins with it
  // (one that grew since the walk).
  struct Class {
    Screened* first;
    std::vector<Screened*> members;  // the first among them
  };
  std::unordered_map<uint64_t, std::vector<Class>> classes;
  platform::Md5& md5 = threadMd5();
  for (auto& s : screened) {
    if (headCount[s.headKey] < 2) {
      open.release(s);
      continue;
    }
    if (s.wholeFile) {
      md5.reset();
      md5.update(wholeHeads.data() + s.headOffset, s.headLength);
      s.digest = md5.finish();
      s.digested = true;
      continue;
    }
    if (!open.use(s)) continue;
    auto& known = classes[s.headKey];
    Class* same = nullptr;
    for (auto& c : known) {
      if (open.use(*c.first) && s.file.sameContent(c.first->file)) {
        same = &c;
        break;
      }
      if (open.full()) open.release(*c.first);
    }
    if (same) {
      same->members.push_back(&s);
      open.release(s);
    } else if (known.size() < kRepresentatives) {
      known.push_back({&s, {&s}});
      if (open.full()) open.release(s);
    } else if (const auto digest = s.file.digest()) {
      s.digest = *digest;
      s.digested = true;
      open.release(s);
    } else {
      open.release(s);
    }
  }
  // One digest per class, through its first file. A class of one file is
  // unlike every other file of its first block, so when only files with a
  // twin are wanted it is not digested at all.
  for (auto& [key, known] : classes) {
    for (auto& c : known) {
      if (onlyTwins && c.members.size() < 2) continue;
      if (!open.use(*c.first)) continue;
      const auto digest = c.first->file.digest();
      open.release(*c.first);
      if (!digest) continue;
      for (Screened* member : c.members) {
        member->digest = *digest;
        member->digested = true;
      }
    }
  }

  std::unordered_map<std::string_view, int> digestCount;
  auto digestKey = [](const Screened& s) {
    return std::string_view(reinterpret_cast<const char*>(s.digest.data()), s.digest.size());
  };
  for (const auto& s : screened)
    if (s.digested && headCount[s.headKey] >= 2) ++digestCount[digestKey(s)];
  std::vector<std::pair<std::string, size_t>> digests;
  for (const auto& s : screened) {
    if (!s.digested || headCount[s.headKey] < 2) continue;
    if (onlyTwins && digestCount[digestKey(s)] < 2) continue;
    digests.emplace_back(hexOf(s.digest), s.index);
  }
  return digests;
}

std::vector<std::pair<std::string, std::string>> digestBucket(const std::vector<std::string>& urls) {
  std::vector<std::string> paths;
  std::vector<platform::FileIdentity> identities;
  std::vector<const std::string*> urlOf;
  for (const auto& url : urls) {
    std::string path = model::Services::handleString(url);
    const auto identity = platform::fileIdentity(path);
    if (!identity) continue;  // nothing there
    paths.push_back(std::move(path));
    identities.push_back(*identity);
    urlOf.push_back(&url);
  }
  std::vector<BucketFile> files;
  for (size_t i = 0; i < paths.size(); ++i) files.push_back({paths[i].c_str(), identities[i]});
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& [digest, index] : digestFiles(files, false)) out.emplace_back(std::move(digest), *urlOf[index]);
  return out;
}

void hashSizeBuckets(SizeBuckets sizeBuckets, std::function<void(MD5AndPath)> collated) {
  sizeBuckets.seal();
  constexpr int kHashingQueues = 5;
  struct Queues {
    std::array<dispatch::QueuePtr, kHashingQueues> hashing;
    dispatch::QueuePtr collation;
  };
  Queues queues;
  for (int i = 0; i < kHashingQueues; ++i)
    queues.hashing[i] = dispatch::makeSerialQueue("Duplicate-AnalysisData" + std::to_string(i + 1));
  queues.collation = dispatch::makeSerialQueue("Duplicate-AnalysisData" + std::to_string(kHashingQueues + 1));

  dispatch::Group group;
  auto table = std::make_shared<MD5AndPath>();  // written on the collation queue only
  auto buckets = std::make_shared<const SizeBuckets>(std::move(sizeBuckets));

  // Largest buckets first, packed into work items of a few dozen files (one
  // task and one collation step each, not one per file), every item to the
  // queue with the fewest bytes so far, so that no queue is left with a few
  // big files at the end.
  struct Bucket {
    int64_t bytes;
    int64_t size;  // of each file
    std::span<const BucketFile> files;
  };
  std::vector<Bucket> order;
  for (size_t b = 0; b < buckets->bucketCount(); ++b) {
    const auto files = buckets->bucket(b);
    order.push_back({buckets->bucketSize(b) * static_cast<int64_t>(files.size()), buckets->bucketSize(b), files});
  }
  std::sort(order.begin(), order.end(), [](const Bucket& a, const Bucket& b) { return a.bytes > b.bytes; });

  constexpr size_t kItemFiles = 64;
  constexpr int64_t kItemBytes = 4 << 20;
  constexpr int64_t kCostPerFile = 16 << 10;  // opening and screening, in bytes read
  std::array<int64_t, kHashingQueues> load{};
  auto submit = [&](std::vector<Bucket> item, int64_t cost) {
    const auto least = std::min_element(load.begin(), load.end()) - load.begin();
    load[least] += cost;
    group.async(queues.hashing[least], [group, collation = queues.collation, table, buckets,
                                        item = std::move(item)]() mutable {
      std::vector<std::pair<std::string, std::string>> found;
      for (const Bucket& bucket : item) {
        for (auto& [digest, index] : digestFiles(bucket.files, /*onlyTwins=*/true, bucket.size))
          found.emplace_back(std::move(digest),
                             platform::Url::fileURLWithPath(bucket.files[index].path).absoluteString());
      }
      if (found.empty()) return;
      // Submitted before this task leaves the group, so the group cannot
      // empty while an insertion is still due.
      group.async(collation, [table, found = std::move(found)]() mutable {
        for (auto& [digest, url] : found) (*table)[std::move(digest)].push_back(std::move(url));
      });
    });
  };
  std::vector<Bucket> item;
  size_t itemFiles = 0;
  int64_t itemCost = 0;
  for (const Bucket& bucket : order) {
    item.push_back(bucket);
    itemFiles += bucket.files.size();
    itemCost += bucket.bytes + kCostPerFile * static_cast<int64_t>(bucket.files.size());
    if (itemFiles >= kItemFiles || itemCost >= kItemBytes) {
      submit(std::move(item), itemCost);
      item = {};
      itemFiles = 0;
      itemCost = 0;
    }
  }
  if (!item.empty()) submit(std::move(item), itemCost);

  // One completion run per queue; the last of the six hands over, once.
  auto finished = std::make_shared<std::atomic<int>>(0);
  auto handOver = std::make_shared<std::function<void(MD5AndPath)>>(std::move(collated));
  auto complete = [finished, table, handOver] {
    if (finished->fetch_add(1, std::memory_order_acq_rel) + 1 != kHashingQueues + 1) return;
    (*handOver)(std::move(*table));
  };
  for (const auto& queue : queues.hashing) group.notify(queue, complete);
  group.notify(queues.collation, complete);
}

void hashBuckets(SizeAndPath sizeAndPath, std::function<void(MD5AndPath)> collated) {
  SizeBuckets buckets;
  for (auto& [size, urls] : sizeAndPath) {
    for (const auto& url : urls) {
      const std::string path = model::Services::handleString(url);
      const auto identity = platform::fileIdentity(path);
      if (identity) buckets.add(size, path, *identity);
    }
  }
  hashSizeBuckets(std::move(buckets), std::move(collated));
}

}  // namespace duplicates
