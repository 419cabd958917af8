#include "platform/fs/url.h"

#include <gtest/gtest.h>

namespace {

using platform::percentDecode;
using platform::percentEncodePath;
using platform::Url;

TEST(Url, EncodingRoundTripsAnyByteString) {
  const std::string cases[] = {
      "/plain/path",
      "/with space/and%percent",
      "/naïve/日本",
      std::string("/latin1-\xE9\xFF-name"),  // not UTF-8
      "/hash#and?query",
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    auto url = Url::fileURLWithPath(path);
    EXPECT_EQ(url.absoluteString().find(' '), std::string::npos);
    EXPECT_EQ(url.path(), path);
  }
}

TEST(Url, StrictDecoding) {
  struct Case {
    const char* name;
    std::string input;
    std::optional<std::string> expected;
  } cases[] = {
      {"plain", "abc", "abc"},
      {"space", "a%20b", "a b"},
      {"percent of percent", "100%25", "100%"},
      {"lower hex", "%c3%a9", "\xC3\xA9"},
      {"truncated escape", "abc%2", std::nullopt},
      {"lone percent", "50%", std::nullopt},
      {"non-hex escape", "%zz", std::nullopt},
      {"encoded NUL", "a%00b", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(percentDecode(c.input), c.expected);
  }
}

TEST(Url, FileUrlParts) {
  auto dir = Url::fileURLWithPath("/Users/me/My Folder", true);
  EXPECT_EQ(dir.absoluteString(), "file:///Users/me/My%20Folder/");
  EXPECT_EQ(dir.path(), "/Users/me/My Folder");
  EXPECT_EQ(dir.lastPathComponent(), "My Folder");
  auto file = dir.appendingPathComponent("photo.JPG");
  EXPECT_EQ(file.path(), "/Users/me/My Folder/photo.JPG");
  EXPECT_EQ(file.pathExtension(), "JPG");
  EXPECT_FALSE(Url("~/.nonepath").isFileURL());
  EXPECT_EQ(Url("~/.nonepath").path(), "");
}

}  // namespace
