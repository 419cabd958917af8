/*
 * Tests the stage that tells true copies from files that merely share a size. digestBucket takes
 * the URLs of one size and returns digest and URL pairs, in the order given, for those that may
 * have a twin. hashBuckets takes a whole table keyed by size and hands a map from digest to URLs
 * to a callback. The files are real, since links and failed reads matter to the result.
 */
#include "duplicates/duplicate_hashing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform/fs/url.h"
#include "platform/media/md5.h"
#include "support/temp_dir.h"

namespace {

using duplicates::digestBucket;
using duplicates::kPrefixBytes;
using duplicates::MD5AndPath;
using duplicates::SizeAndPath;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class DuplicateHashing : public ::testing::Test {
 protected:
  // Returns the URL string, not the path, because buckets name files by URL.
  std::string put(const std::string& name, const std::string& content) {
    return platform::Url::fileURLWithPath(dir.writeFile(name, content).string()).absoluteString();
  }
  // Nothing is written under this name, so reading it must fail.
  std::string missing(const std::string& name) {
    return platform::Url::fileURLWithPath((dir.path() / name).string()).absoluteString();
  }
  testsupport::TempDir dir;
};

TEST_F(DuplicateHashing, BucketKeepsOnlyFilesThatMayHaveATwin) {
  const std::string big(kPrefixBytes + 1000, 'p');
  // Same length as big, with only the last byte changed. That byte lies beyond the first
  // kPrefixBytes, so the first block alone cannot tell the two apart.
  const std::string bigOther = big.substr(0, big.size() - 1) + "q";  // same first block, other tail

  const auto a = put("a b.txt", "same!");  // a blank in the name: "%20" in the URL
  const auto b = put("b", "same!");
  const auto c = put("c", "other");
  const auto d = put("d", big);
  const auto e = put("e", bigOther);
  const auto f = put("f", big);
  const std::string head = big.substr(0, kPrefixBytes);
  const auto g = put("g", head);  // all head: d's first block and nothing more
  // Both names lead to one file on disk, so content and size agree and only the URLs differ.
  std::filesystem::create_hard_link(dir.path() / "a b.txt", dir.path() / "a link");
  const auto aLink = platform::Url::fileURLWithPath((dir.path() / "a link").string()).absoluteString();
  const auto gone = missing("gone");
  const auto folder = platform::Url::fileURLWithPath(dir.makeDir("folder").string()).absoluteString();

  // Being listed does not mean being equal: d and e share a first block and both come back, but
  // under different digests, which keep them apart later. Files whose first block matches no other
  // are dropped, as with a and c.
  const struct {
    const char* name;
    std::vector<std::string> bucket;
    Pairs expected;
  } cases[] = {
      {"identical pair", {a, b}, {{platform::md5Hex("same!"), a}, {platform::md5Hex("same!"), b}}},
      {"equal size, other content", {a, c}, {}},
      {"unreadable copies are left out", {gone, a, folder, b},
       {{platform::md5Hex("same!"), a}, {platform::md5Hex("same!"), b}}},
      {"shared first block, other tail", {d, e},
       {{platform::md5Hex(big), d}, {platform::md5Hex(bigOther), e}}},
      {"large identical files", {d, f}, {{platform::md5Hex(big), d}, {platform::md5Hex(big), f}}},
      {"copies among look-alikes", {d, e, f},
       {{platform::md5Hex(big), d}, {platform::md5Hex(bigOther), e}, {platform::md5Hex(big), f}}},
      // Sizes may change after the walk: a file that is all head is never
      // the equal of a longer one that begins with it.
      {"a longer file first, then its first block alone", {d, g},
       {{platform::md5Hex(big), d}, {platform::md5Hex(head), g}}},
      // Two names of one file are no copies: the first name stands for it.
      {"a hard link alone", {a, aLink}, {}},
      {"a hard link beside a real copy", {a, aLink, b},
       {{platform::md5Hex("same!"), a}, {platform::md5Hex("same!"), b}}},
      {"all unreadable", {gone, folder}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(digestBucket(c.bucket), c.expected);
  }
}

TEST_F(DuplicateHashing, HashBucketsCollatesEveryBucketOnce) {
  SizeAndPath table;
  MD5AndPath expected;
  // The content is 7 characters, the digits of i and i dots long: 8 for 0, 17 for 9, 19 for 10.
  // The length grows with each i, so no two rounds write to the same key.
  for (int i = 0; i < 23; ++i) {
    const std::string content = "bucket " + std::to_string(i) + std::string(i, '.');
    const auto first = put("x" + std::to_string(i), content);
    const auto second = put("y" + std::to_string(i), content);
    // A decoy of equal size, placed between the two copies in the bucket, that must not show up in
    // the result.
    const auto different = put("z" + std::to_string(i), std::string(content.size(), 'z'));
    table[static_cast<int64_t>(content.size())] = {first, different, second};
    expected[platform::md5Hex(content)] = {first, second};
  }
  table[999999] = {missing("alone")};  // alone at its size: never read

  std::promise<MD5AndPath> result;
  std::atomic<int> calls{0};
  duplicates::hashBuckets(table, [&](MD5AndPath md5AndPath) {
    // A promise can be set only once, so the counter keeps a second call from throwing and lets
    // the test report it. It is raised before the value is set, so it is at least 1 once the
    // future is ready.
    if (calls++ == 0) result.set_value(std::move(md5AndPath));
  });
  auto future = result.get_future();
  // The wait is bounded and asserted: if the callback never came, get() below would block for
  // good.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(future.get(), expected);
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(DuplicateHashing, AnEmptyTableStillHandsOverOnce) {
  std::promise<size_t> result;
  // With no bucket to finish, the callback must still come, or a scan that found nothing would
  // wait for ever.
  duplicates::hashBuckets({}, [&](MD5AndPath md5AndPath) { result.set_value(md5AndPath.size()); });
  auto future = result.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(future.get(), 0u);
}

}  // namespace
