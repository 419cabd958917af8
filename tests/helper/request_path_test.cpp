#include "helper/request_path.h"

#include <gtest/gtest.h>
#include <pwd.h>

#include <filesystem>
#include <set>

#include "platform/fs/url.h"
#include "platform/resources/plist.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helper::handleString;

namespace {

// Every account's home folder but "/", which is refused as itself.
std::set<std::string> accountHomes() {
  std::set<std::string> homes;
  ::setpwent();
  while (const passwd* entry = ::getpwent())
    if (entry->pw_dir && entry->pw_dir[0] == '/' && std::string(entry->pw_dir) != "/") homes.insert(entry->pw_dir);
  ::endpwent();
  return homes;
}

// Every "file://" string of the catalogue, wherever it sits.
void collectLocations(const platform::plist::Value& value, std::vector<std::string>& out) {
  if (const auto* text = value.string(); text && text->rfind("file://", 0) == 0) out.push_back(*text);
  if (const auto* array = value.array())
    for (const auto& item : *array) collectLocations(item, out);
  if (const auto* dict = value.dictionary())
    for (const auto& [key, item] : *dict) collectLocations(item, out);
}

}  // namespace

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

// Entries whose removal would take a whole part of the system or an account
// with it are refused as themselves; what lies below each stays allowed.
TEST(RequestPath, RefusesWholeSystemPartsAndHomesButNotWhatTheyHold) {
  std::vector<std::string> refused = {"/home", "/root", "/opt", "/srv", "/mnt", "/media", "/tmp",
                                      "/lib64", "/anything-new", "/usr/lib", "/usr/local", "/var/lib",
                                      "/var/cache", "/var/log", "/var/tmp"};
  for (const auto& home : accountHomes()) refused.push_back(home);
  ASSERT_GT(refused.size(), 15u) << "the password database names at least root's home";
  for (const auto& path : refused) {
    EXPECT_FALSE(handleString("file://" + path)) << path;
    EXPECT_FALSE(handleString("file://" + path + "/")) << path;
    auto below = handleString("file://" + path + "/entry");
    ASSERT_TRUE(below) << path;
    EXPECT_EQ(below->path, path + "/entry");
  }
  EXPECT_TRUE(helper::holdsHomeFolder("/root", helper::accountHomeFolders()));
  EXPECT_FALSE(helper::holdsHomeFolder("/root/x", helper::accountHomeFolders()));
}

// Removing a folder that holds a home, however deep, removes the home with
// it: every such folder is refused as the home is. What lies beside them and
// below the home stays allowed.
TEST(RequestPath, RefusesEveryFolderThatHoldsAHome) {
  const helper::HomeFolders homes = {"/srv/users/alice", "/srv/users-old/x", "/data/a/b/c/d/bob"};
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"file:///srv/users", false},
      {"file:///srv/users/", false},
      {"file:///srv//users", false},
      {"file:///srv/users/alice", false},
      {"file:///srv/users%2Falice/", false},
      {"file:///srv/users-old", false},
      {"file:///data/a", false},
      {"file:///data/a/b", false},
      {"file:///data/a/b%2Fc", false},
      {"file:///data/a/b/c/d", false},
      {"file:///data/a/b/c/d/bob", false},
      {"file:///srv/users/alice/Documents", true},
      {"file:///srv/users/alicia", true},
      {"file:///srv/users/ali", true},
      {"file:///srv/users-ol", true},
      {"file:///srv/user", true},
      {"file:///data/a/b/c/other", true},
      {"file:///data/a/b/c/d/bob/Downloads/x", true},
      {"file:///data/ab", true},
  };
  for (const auto& c : cases) EXPECT_EQ(handleString(c.url, homes).has_value(), c.allowed) << c.url;
}

// A request is judged by where its folders lead as well as by its spelling,
// and a home by where it will lie once made; what cannot be told is refused.
// (Homes reached through links are walked through the helper process.)
TEST(RequestPath, JudgesARequestByWhereItsFoldersLead) {
  testsupport::TempDir dir;
  const fs::path t = dir.path();
  fs::create_directory_symlink("/", t / "top");
  dir.writeFile("store/users/file");
  fs::create_directory_symlink("store/users", t / "users");
  fs::create_directory_symlink(t / "loop-b", t / "loop-a");
  fs::create_directory_symlink(t / "loop-a", t / "loop-b");
  const helper::HomeFolders homes = {(t / "users/eve").string()};
  struct Case {
    const char* name;
    fs::path path;
    bool allowed;
  } cases[] = {
      {"an entry below / through a link", t / "top/etc", false},
      {"an entry below /usr through a link", t / "top/usr/lib", false},
      {"a folder below such an entry", t / "top/usr/lib/x", true},
      {"the link itself", t / "top", true},
      {"a home not made yet, where it will lie", t / "store/users/eve", false},
      {"beside it", t / "store/users/file", true},
      {"a loop of links", t / "loop-a/x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(handleString(platform::Url::fileURLWithPath(c.path.string()).absoluteString(), homes).has_value(),
              c.allowed)
        << c.name;
}

// Nothing a scan of the catalogue's locations can list is refused: a scan
// lists what lies in each location (the location itself only when it is a
// file, and every location here is a folder), below a home that exists and
// one not made yet, with every account's home in the guard too. The homes
// are the test's own: another user than root cannot follow a path into an
// account's private home, which the helper, as root, always can.
TEST(RequestPath, AllowsEveryCatalogueLocationAndWhatItHolds) {
  auto catalogue = platform::plist::readFile(SWEEPORA_SOURCE_DIR "/resources/SweeporaModules.plist");
  ASSERT_TRUE(catalogue);
  std::vector<std::string> locations;
  collectLocations(*catalogue, locations);
  ASSERT_GE(locations.size(), 10u);
  testsupport::TempDir dir;
  const std::string homes[] = {dir.makeDir("home/made").string(), (dir.path() / "home/not-made").string()};
  helper::HomeFolders folders = helper::accountHomeFolders();
  folders.insert(std::begin(homes), std::end(homes));
  const helper::HomeGuard guard(folders);
  for (const auto& home : homes) {
    for (std::string location : locations) {
      if (location.rfind("file://~", 0) == 0) location = "file://" + home + location.substr(8);
      ASSERT_EQ(location.back(), '/');
      EXPECT_TRUE(handleString(location + "entry", guard)) << location;
      EXPECT_TRUE(handleString(location + "folder/entry", guard)) << location;
    }
  }
}
