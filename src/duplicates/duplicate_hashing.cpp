#include "duplicates/duplicate_hashing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>

#include "duplicates/file_hash.h"
#include "model/services.h"
#include "platform/core/dispatch.h"
#include "platform/media/md5.h"

namespace duplicates {

namespace dispatch = platform::dispatch;

namespace {

// Byte-for-byte equality of two files; false when either cannot be read.
bool sameContent(const std::string& a, const std::string& b) {
  platform::FileReader readerA(a), readerB(b);
  if (!readerA.isOpen() || !readerB.isOpen()) return false;
  std::vector<uint8_t> bufferA(platform::FileReader::kChunkSize), bufferB(platform::FileReader::kChunkSize);
  for (;;) {
    const int64_t n = readerA.read(bufferA.data(), bufferA.size());
    if (n < 0) return false;
    // Fill the same count from b (a short read is not yet a difference).
    int64_t got = 0;
    while (got < n) {
      const int64_t m = readerB.read(bufferB.data() + got, static_cast<size_t>(n - got));
      if (m <= 0) return false;
      got += m;
    }
    if (n == 0) {
      uint8_t probe;
      return readerB.read(&probe, 1) == 0;
    }
    if (std::memcmp(bufferA.data(), bufferB.data(), static_cast<size_t>(n)) != 0) return false;
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> digestBucket(const std::vector<std::string>& urls) {
  struct File {
    const std::string* url;
    std::string path;
    std::string head;  // the first kPrefixBytes
    bool wholeFile = false;
  };
  std::vector<File> files;
  files.reserve(urls.size());
  std::unordered_map<std::string_view, int> headCount;
  // One file under two names (hard links, a folder mounted twice) is no copy
  // of itself: removing one name frees nothing, and through a second mount
  // it removes the only copy. The first name stands for the file.
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (const auto& url : urls) {
    File file{&url, model::Services::handleString(url), {}, false};
    const auto identity = platform::fileIdentity(file.path);
    if (!identity || seen.contains({identity->device, identity->inode})) continue;
    const bool read = platform::readFileChunks(
        file.path,
        [&file](const uint8_t* bytes, size_t length) { file.head.append(reinterpret_cast<const char*>(bytes), length); },
        kPrefixBytes, &file.wholeFile);
    if (!read) continue;  // unreadable: never part of a group
    seen.emplace(identity->device, identity->inode);
    files.push_back(std::move(file));
  }
  for (const auto& file : files) ++headCount[file.head];

  // A file that is all head has its digest at hand; equal heads are equal
  // files then, so each content is digested once. A longer file proven
  // byte-identical to one already digested shares its digest, so a set of
  // copies costs one digest and cheap comparisons; a few such
  // representatives are kept per head, and a file unlike all of them is
  // digested itself.
  constexpr size_t kRepresentatives = 3;
  struct Digested {
    const std::string* path;
    std::string digest;
    bool wholeFile = false;  // its head is all of it
  };
  std::unordered_map<std::string_view, std::vector<Digested>> digestedByHead;

  std::vector<std::pair<std::string, std::string>> digests;
  for (const auto& file : files) {
    if (headCount[file.head] < 2) continue;
    auto& representatives = digestedByHead[file.head];
    std::string digest;
    if (file.wholeFile) {
      // Only another file that is all head is this one's equal: a longer
      // file with the same head (one that grew since the walk) is not.
      auto whole = std::find_if(representatives.begin(), representatives.end(),
                                [](const Digested& known) { return known.wholeFile; });
      if (whole != representatives.end()) {
        digest = whole->digest;
      } else {
        digest = platform::md5Hex(file.head);
        representatives.push_back({&file.path, digest, true});
      }
    } else {
      for (const auto& known : representatives) {
        if (sameContent(*known.path, file.path)) {
          digest = known.digest;
          break;
        }
      }
      if (digest.empty()) {
        digest = FileHash::md5HashOfFileAtPath(file.path);
        if (digest.empty()) continue;
        if (representatives.size() < kRepresentatives) representatives.push_back({&file.path, digest, false});
      }
    }
    digests.emplace_back(std::move(digest), *file.url);
  }
  return digests;
}

void hashBuckets(SizeAndPath sizeAndPath, std::function<void(MD5AndPath)> collated) {
  constexpr int kHashingQueues = 5;
  std::array<dispatch::QueuePtr, kHashingQueues + 1> queues;
  for (int i = 0; i < kHashingQueues + 1; ++i)
    queues[i] = dispatch::makeSerialQueue("Duplicate-AnalysisData" + std::to_string(i + 1));
  const dispatch::QueuePtr& collation = queues[kHashingQueues];

  dispatch::Group group;
  auto table = std::make_shared<MD5AndPath>();  // written on the collation queue only
  auto buckets = std::make_shared<const SizeAndPath>(std::move(sizeAndPath));

  // Largest buckets first, so that taking the queues in turn spreads the
  // bytes evenly and no queue is left with a few big files at the end.
  std::vector<std::pair<int64_t, const std::vector<std::string>*>> order;
  for (const auto& [size, urls] : *buckets) {
    if (urls.size() >= 2) order.emplace_back(size * static_cast<int64_t>(urls.size()), &urls);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  int next = 0;
  for (const auto& [bytes, bucket] : order) {
    group.async(queues[next], [group, collation, table, buckets, bucket]() mutable {
      for (auto& [digest, url] : digestBucket(*bucket)) {
        // Submitted before this task leaves the group, so the group cannot
        // empty while an insertion is still due.
        group.async(collation, [table, digest = std::move(digest), url = std::move(url)]() mutable {
          (*table)[std::move(digest)].push_back(std::move(url));
        });
      }
    });
    next = (next + 1) % kHashingQueues;
  }

  // One completion run per queue; the last of the six hands over, once.
  auto finished = std::make_shared<std::atomic<int>>(0);
  auto handOver = std::make_shared<std::function<void(MD5AndPath)>>(std::move(collated));
  for (const auto& queue : queues) {
    group.notify(queue, [finished, table, handOver] {
      if (finished->fetch_add(1, std::memory_order_acq_rel) + 1 != kHashingQueues + 1) return;
      (*handOver)(std::move(*table));
    });
  }
}

}  // namespace duplicates
