/*
 * Checks the helpers that the host readers build on: parsing a processor list such as "0-3,6",
 * joining a path to a root folder, and reading a file with its errno on failure.
 */
#include "platform/host/host_read.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace {

using namespace platform::host;

TEST(HostRead, CpuLists) {
  struct Case {
    const char* text;
    // No count means the text must be refused: empty, a range running backwards, or a bound that
    // is not a number.
    std::optional<size_t> count;
  } cases[] = {
      {"0", 1}, {"0-3\n", 4}, {"0-3,6,8-9", 7}, {"", std::nullopt}, {"3-1", std::nullopt}, {"0-x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto cpus = parseCpuList(c.text);
    // Stops here on a mismatch, since the count below is read only when both sides have one.
    ASSERT_EQ(cpus.has_value(), c.count.has_value());
    if (cpus) {
      EXPECT_EQ(cpus->size(), *c.count);
    }
  }
  EXPECT_EQ(parseCpuList("0-1,4"), (std::vector<uint64_t>{0, 1, 4}));
}

TEST(HostRead, PathsBelowTheRootAndFileErrors) {
  EXPECT_EQ(hostPath("/", "/proc/stat"), "/proc/stat");
  EXPECT_EQ(hostPath("/tmp/tree/", "/proc/stat"), "/tmp/tree/proc/stat");
  testsupport::TempDir dir;
  dir.writeFile("proc/loadavg", "0.10 0.20 0.30 1/100 42\n");
  EXPECT_EQ(readHostFile(hostPath(dir.str(), "/proc/loadavg")).value, "0.10 0.20 0.30 1/100 42\n");
  EXPECT_EQ(readHostFile(hostPath(dir.str(), "/proc/missing")).error, ENOENT);
  EXPECT_EQ(readHostFile(hostPath(dir.str(), "/proc")).error, EISDIR);
}

}  // namespace
