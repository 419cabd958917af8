#include "helper/request_path.h"

#include <gtest/gtest.h>

using helper::handleString;

TEST(RequestPath, DecodesFileUrlsAndPlainPaths) {
  struct Case {
    std::string input;
    std::string path;
  } cases[] = {
      {"file:///Users/a/My%20File%C3%A9.txt", "/Users/a/My Fileé.txt"},
      {"file:///home/u/folder/", "/home/u/folder"},
      {"/home/u/plain path", "/home/u/plain path"},
      {"file:///home//u///x", "/home/u/x"},
      {"file:///var/log/app.log", "/var/log/app.log"},
      {"file:///usr/share/doc", "/usr/share/doc"},
      {"file:///tmp/100%25", "/tmp/100%"},
      {"file:///tmp/.hidden/..x", "/tmp/.hidden/..x"},
  };
  for (const auto& c : cases) {
    auto decoded = handleString(c.input);
    ASSERT_TRUE(decoded) << c.input;
    EXPECT_EQ(decoded->path, c.path) << c.input;
  }
  auto decoded = handleString("file:///a/b/c");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name(), "c");
  EXPECT_EQ(decoded->parentPath(), "/a/b");
  EXPECT_EQ(decoded->parentComponents(), (std::vector<std::string>{"a", "b"}));
}

TEST(RequestPath, RefusesAnythingUnsafe) {
  const std::string refused[] = {
      "",
      "file://",
      "/",
      "file:///",
      "file:////",
      "relative/path",
      "file://relative",
      "file://localhost/tmp/x",
      "file:///tmp/%2e%2e/etc/passwd",
      "file:///tmp/%2E%2E",
      "file:///tmp/../etc",
      "file:///tmp/./x",
      "file:///tmp/x/%2e",
      "file:///tmp/a%00b",
      std::string("/tmp/a\0b", 8),
      "file:///tmp/bad%zzescape",
      "file:///tmp/cut%2",
      "file:///bin",
      "file:///boot/",
      "/dev",
      "/etc",
      "/lib",
      "/lib64",
      "/libx32",
      "/proc",
      "/run",
      "/sbin",
      "/sys",
      "/usr",
      "file:///var/",
      "file:///%65tc",
  };
  for (const auto& input : refused) EXPECT_FALSE(handleString(input)) << input;
}
