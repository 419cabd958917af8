// Profile folders the Privacy scan refuses: another user's, one in another
// user's folder, one behind a link the user cannot follow (into a folder they
// cannot enter, a loop, too long a chain), and a default Firefox profile of
// another user. Each is logged once per scan with why, and its row stays
// empty; no other Firefox profile is read in place of the refused default.
//
// Needs root: folders are given to another user, and the scan runs as the
// tester (nobody).
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "privacy/privacy_service.h"
#include "privacy_fixture.h"
#include "support/act_as_nobody.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;

// Someone who is neither the tester nor the system.
constexpr uid_t kOtherUser = 65533;

// `root` and everything below it, links as links, given to `user`.
void giveTo(const fs::path& root, uid_t user) {
  ASSERT_EQ(::lchown(root.c_str(), user, user), 0) << root;
  if (!fs::is_directory(fs::symlink_status(root))) return;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
}

class RefusedProfileTest : public CleanerTest {
 protected:
  fs::path config() const { return home() / ".config"; }
  fs::path chromium() const { return config() / "chromium"; }
  fs::path elsewhere() const { return system_.dir().path() / "elsewhere"; }

  // Chromium's profile and Firefox's with traces of every kind, all the tester's.
  void build() {
    for (const fs::path& folder : {config(), home() / ".mozilla", home() / "Downloads", elsewhere()})
      fs::remove_all(folder);
    buildChrome();
    buildFirefox();
    fs::rename(config() / "google-chrome", chromium());
    fs::create_directories(elsewhere());
    fs::create_directories(system_.dir().path() / "tmp");
    fs::permissions(system_.dir().path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    giveTo(system_.dir().path(), testsupport::kNobody);
  }

  // Chromium's folder moved to `target` and linked from where it was.
  void moveChromium(const fs::path& target) {
    fs::create_directories(target.parent_path());
    fs::rename(chromium(), target);
    fs::create_directory_symlink(target, chromium());
  }

  // Entries listed in the row of a browser.
  size_t listed(const Counts& counts, size_t ci) {
    size_t total = 0;
    for (const auto& [key, count] : counts)
      if (key.first == ci) total += count;
    return total;
  }
};

TEST_F(RefusedProfileTest, EachRefusedFolderIsLoggedOncePerScanAndNotRead) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root: it gives folders to another user and scans as the tester";
  env_.set("TMPDIR", (system_.dir().path() / "tmp").string());
  const fs::path chromeDefault = chromium() / "Default";
  const fs::path firefoxDefault = firefoxProfile();

  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<fs::path> refused;  // as the scan asks for them
    const char* why;
    bool chromeRead;
    bool firefoxRead;
  };
  const Case cases[] = {
      {"a profile of another user", [&] { giveTo(chromeDefault, kOtherUser); }, {chromeDefault},
       "belongs to another user", false, true},
      {"~/.config of another user",
       [&] {
         fs::create_directories(config() / "mozilla");
         fs::rename(home() / ".mozilla/firefox", config() / "mozilla/firefox");
         ASSERT_EQ(::lchown(config().c_str(), kOtherUser, kOtherUser), 0);
       },
       {chromeDefault, config() / "mozilla/firefox/abc.default-release"}, "a folder of another user", false, false},
      {"~/.config/chromium a link into a folder the user cannot enter",
       [&] {
         moveChromium(elsewhere() / "locked/chromium");
         fs::permissions(elsewhere() / "locked", fs::perms::owner_all);
         giveTo(elsewhere() / "locked", kOtherUser);
       },
       {chromeDefault}, "Permission denied", false, true},
      {"~/.config/chromium a loop of links",
       [&] {
         fs::remove_all(chromium());
         fs::create_directory_symlink(config() / "chromium-again", chromium());
         fs::create_directory_symlink(chromium(), config() / "chromium-again");
       },
       {chromeDefault}, "Too many levels of symbolic links", false, true},
      {"~/.config/chromium a chain of 42 links",
       [&] {
         fs::path target = elsewhere() / "chromium";
         fs::rename(chromium(), target);
         for (int i = 0; i < 41; ++i) {
           const fs::path link = elsewhere() / ("link" + std::to_string(i));
           fs::create_directory_symlink(target, link);
           target = link;
         }
         fs::create_directory_symlink(target, chromium());
       },
       {chromeDefault}, "Too many levels of symbolic links", false, true},
      {"a profile of the user's in another user's folder",
       [&] {
         moveChromium(elsewhere() / "their-home/chromium");
         ASSERT_EQ(::lchown((elsewhere() / "their-home").c_str(), kOtherUser, kOtherUser), 0);
       },
       {chromeDefault}, "a folder of another user", false, true},
      {"the default Firefox profile of another user beside a first run's",
       [&] {
         giveTo(firefoxDefault, kOtherUser);
         const fs::path firstRun = firefoxRoot() / "xyz.default";
         createStore(firstRun / "cookies.sqlite", schema("firefox-cookies.sql"),
                     "insert into moz_cookies(id, name, value, host, path, creationTime) values"
                     " (7, 'sid', 'SECRET', 'first-run.example', '/', 0);");
         giveTo(firstRun, testsupport::kNobody);
       },
       {firefoxDefault}, "belongs to another user", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    c.make();
    if (HasFatalFailure()) return;
    // Two scans, each as the Privacy page runs one: one line each.
    for (int run = 0; run < 2; ++run) {
      Counts counts;
      testing::internal::CaptureStdout();
      {
        testsupport::ActAsNobody tester;
        counts = scan();
        PrivacyService::isBrowserExist("chrome");
        PrivacyService::isBrowserExist("firefox");
      }
      const std::string printed = testing::internal::GetCapturedStdout();
      std::vector<std::string> refusals;
      std::istringstream in(printed);
      for (std::string line; std::getline(in, line);)
        if (line.find("left alone: ") != std::string::npos) refusals.push_back(line);
      EXPECT_EQ(refusals.size(), c.refused.size()) << printed;
      for (const fs::path& folder : c.refused) {
        size_t lines = 0;
        for (const auto& line : refusals) {
          if (line.find("left alone: " + folder.string() + " (") == std::string::npos) continue;
          ++lines;
          EXPECT_NE(line.find(c.why), std::string::npos) << line;
        }
        EXPECT_EQ(lines, 1u) << folder << "\n" << printed;
      }
      EXPECT_EQ(listed(counts, kChrome) > 0, c.chromeRead);
      EXPECT_EQ(listed(counts, kFirefox) > 0, c.firefoxRead);
    }
  }
}

}  // namespace
