/*
 * Checks the text and file helpers: turning a fixed-size field into valid UTF-8, parsing processor
 * lists, joining paths to a root folder and reading files with their errno. The field cases matter
 * most, since kernel fields may end at a NUL, fill their whole length or hold broken bytes.
 */
#include "platform/host_read.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace {

using namespace platform::host;

TEST(HostRead, FieldTextStopsAtNulStaysInsideTheFieldAndRepairsUtf8) {
  struct Case {
    const char* name;
    // Fields with a NUL inside are built with an explicit length; from a plain literal the string
    // would end at the NUL and the bytes after it would be lost.
    std::string field;
    std::string expected;
  } cases[] = {
      {"plain", std::string("Linux\0garbage", 13), "Linux"},
      {"no NUL: the whole field", "x86_64", "x86_64"},
      {"empty", std::string("\0abc", 4), ""},
      {"valid UTF-8 kept", "h\xC3\xA9te", "h\xC3\xA9te"},
      {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated sequence is one replacement", "a\xE2\x82z", "a\xEF\xBF\xBDz"},
      {"overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"sequence cut by the field's end", "ok\xF0\x9F", "ok\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is passed along because a full field such as "x86_64" has no NUL to stop at. Broken
    // bytes are replaced per longest valid start: E2 82 begins a real sequence and becomes one
    // replacement, while C0 AF can begin none and becomes two.
    EXPECT_EQ(textOfField(c.field.data(), c.field.size()), c.expected);
  }
}

TEST(HostRead, CpuLists) {
  struct Case {
    const char* text;
    // No count stands for text that must be refused rather than partly parsed: "0-x" does not
    // yield processor 0.
    std::optional<size_t> count;
  } cases[] = {
      {"0", 1}, {"0-3\n", 4}, {"0-3,6,8-9", 7}, {"", std::nullopt}, {"3-1", std::nullopt}, {"0-x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto cpus = parseCpuList(c.text);
    ASSERT_EQ(cpus.has_value(), c.count.has_value());
    if (cpus) {
      EXPECT_EQ(cpus->size(), *c.count);
    }
  }
  EXPECT_EQ(parseCpuList("0-1,4"), (std::vector<uint64_t>{0, 1, 4}));
}

TEST(HostRead, PathsBelowTheRootAndFileErrors) {
  EXPECT_EQ(hostPath("/", "/proc/stat"), "/proc/stat");
  // The slash at the end of the root must not be doubled.
  EXPECT_EQ(hostPath("/tmp/tree/", "/proc/stat"), "/tmp/tree/proc/stat");
  testsupport::TempDir dir;
  dir.writeFile("proc/loadavg", "0.10 0.20 0.30 1/100 42\n");
  EXPECT_EQ(readHostFile(hostPath(dir.str(), "/proc/loadavg")).value, "0.10 0.20 0.30 1/100 42\n");
  EXPECT_EQ(readHostFile(hostPath(dir.str(), "/proc/missing")).error, ENOENT);
  EXPECT_EQ(readHostFile(hostPath(dir.str(), "/proc")).error, EISDIR);
}

}  // namespace
