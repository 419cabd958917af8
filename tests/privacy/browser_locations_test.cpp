// Where the Privacy module looks for the browsers on this platform: Google
// Chrome's or Chromium's folder, both Firefox folders, $XDG_CONFIG_HOME, and
// profiles made while Sweepora runs.
#include <gtest/gtest.h>

#include <fstream>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyFolderInfo;
using privacy::PrivacyService;
using namespace privacytest;

// Adds to CleanerTest what these tests vary: browser folders, a scan run to its end, and a count
// of what it listed.
class BrowserLocationsTest : public CleanerTest {
 protected:
  void makeFolder(const fs::path& folder) { fs::create_directories(folder); }

  // A Firefox folder with its own profiles.ini naming one profile.
  void makeFirefox(const fs::path& root, const std::string& profile) {
    // Makes the root as well, which must exist before profiles.ini can be written into it. The
    // ini's Path is relative to that root.
    fs::create_directories(root / profile);
    std::ofstream(root / "profiles.ini") << "[Profile0]\nIsRelative=1\nPath=" << profile << "\nDefault=1\n";
  }

  // Finds the kind's node by its raw name below the category at `ci`. A kind with no node gives 0
  // just like an empty one.
  size_t entries(size_t ci, Kind kind) {
    for (const auto& node : category(ci).files)
      if (node->name == PrivacyService::rawValue(kind)) return node->children.size();
    return 0;
  }

  void scan() {
    PrivacyService::scan({}, {}, {});
    // Steps the scan left on the main queue run here, before the test reads the tree.
    platform::dispatch::drainMain();
  }
};

// No profile here has a History, so folders alone decide: Google Chrome's is taken unless Chromium
// has a Default profile and Google Chrome has none. In the last case the base folder moves to
// $XDG_CONFIG_HOME, and the Google Chrome profile left in ~/.config no longer counts.
TEST_F(BrowserLocationsTest, TheChromeRowReadsGoogleChromeElseChromium) {
  const fs::path xdg = system_.dir().path() / "xdg";
  struct Case {
    const char* name;
    std::vector<fs::path> profiles;  // "Default" folders made
    bool useXdg;
    fs::path expected;  // the profile read
  };
  const Case cases[] = {
      {"Google Chrome only", {home() / ".config/google-chrome/Default"}, false, home() / ".config/google-chrome/Default"},
      {"Chromium only", {home() / ".config/chromium/Default"}, false, home() / ".config/chromium/Default"},
      {"both: Google Chrome",
       {home() / ".config/google-chrome/Default", home() / ".config/chromium/Default"},
       false,
       home() / ".config/google-chrome/Default"},
      {"Chromium's folder without a profile beside Google Chrome's",
       {home() / ".config/google-chrome/Default", home() / ".config/chromium/Crash Reports"},
       false,
       home() / ".config/google-chrome/Default"},
      {"neither: where Google Chrome would be", {}, false, home() / ".config/google-chrome/Default"},
      {"Chromium below $XDG_CONFIG_HOME", {xdg / "chromium/Default", home() / ".config/google-chrome/Default"}, true,
       xdg / "chromium/Default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both possible bases are emptied, so no case sees the folders of the one before.
    fs::remove_all(home() / ".config");
    fs::remove_all(xdg);
    // The value ends in a slash on purpose: the paths are compared as text, so a doubled slash in
    // the result would fail. Without $XDG_CONFIG_HOME the variable is removed, lest an earlier
    // case's value remain.
    if (c.useXdg)
      env_.set("XDG_CONFIG_HOME", xdg.string() + "/");
    else
      env_.unset("XDG_CONFIG_HOME");
    for (const auto& profile : c.profiles) makeFolder(profile);
    PrivacyService::findStorePaths();
    // No store file exists in these cases; the paths are put together from the chosen profile.
    EXPECT_EQ(PrivacyService::chromeHistoryPath(), (c.expected / "History").string());
    EXPECT_EQ(PrivacyService::chromeLocalStorePath(), (c.expected / "Local Storage").string());
    // With no profile at all the paths still lead to Google Chrome's place, but the browser is
    // reported as absent.
    EXPECT_EQ(PrivacyService::isBrowserExist("chrome"), !c.profiles.empty());
  }
  // A relative $XDG_CONFIG_HOME is no folder of the user's.
  env_.set("XDG_CONFIG_HOME", "relative/config");
  // Chromium's profile in ~/.config must be found although the variable is set, which shows that
  // the relative value was passed over for the default base.
  fs::remove_all(home() / ".config");
  makeFolder(home() / ".config/chromium/Default");
  PrivacyService::findStorePaths();
  EXPECT_EQ(PrivacyService::chromeHistoryPath(), (home() / ".config/chromium/Default/History").string());
}

// Of Google Chrome's and Chromium's profiles, the row reads the one in use:
// the other may be left by a browser the user removed or no longer runs.
TEST_F(BrowserLocationsTest, TheChromeRowReadsTheBrowserWhoseHistoryChangedLast) {
  const fs::path chrome = home() / ".config/google-chrome/Default";
  const fs::path chromium = home() / ".config/chromium/Default";
  // Lies outside the home folder and serves as the target of a linked Chromium profile.
  const fs::path elsewhere = system_.dir().path() / "elsewhere/Default";
  using Age = std::optional<int>;  // hours since the History changed; none: no History
  struct Case {
    const char* name;
    Age chromeHistory, chromiumHistory;
    bool chromiumLinked;
    fs::path expected;  // the profile read
  };
  // The younger History wins: 1 hour beats 240, which is ten days. A profile without one loses
  // even to a History ten days old, and with none on either side Google Chrome is taken.
  const Case cases[] = {
      {"Chromium's changed last", 240, 1, false, chromium},
      {"Google Chrome's changed last", 1, 240, false, chrome},
      {"an empty Google Chrome profile beside Chromium's", std::nullopt, 240, false, chromium},
      {"an empty Chromium profile beside Google Chrome's", 240, std::nullopt, false, chrome},
      {"neither has a History", std::nullopt, std::nullopt, false, chrome},
      {"Chromium's linked and changed last", 240, 1, true, elsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home() / ".config");
    // Removing ~/.config deletes the link but not its target, so the target is cleared separately.
    fs::remove_all(elsewhere.parent_path());
    makeFolder(chrome);
    if (c.chromiumLinked) {
      makeFolder(elsewhere);
      // Only the parent is made, because the link itself must become the Default folder.
      makeFolder(chromium.parent_path());
      fs::create_directory_symlink(elsewhere, chromium);
    } else {
      makeFolder(chromium);
    }
    // For a linked Chromium the History is written through the link and lands in `elsewhere`.
    for (const auto& [profile, age] : {std::pair{chrome, c.chromeHistory}, std::pair{chromium, c.chromiumHistory}}) {
      if (!age) continue;
      createStore(profile / "History", schema("chrome-history.sql"), "");
      // Must follow createStore, whose writing would set the time to now.
      fs::last_write_time(profile / "History", fs::file_time_type::clock::now() - std::chrono::hours(*age));
    }
    PrivacyService::findStorePaths();
    // The path is expected with links resolved, so the linked case gives the target's path.
    // canonical() needs an existing path, which holds because each case makes the profile it
    // expects.
    EXPECT_EQ(PrivacyService::chromeHistoryPath(), (fs::canonical(c.expected) / "History").string());
  }
}

TEST_F(BrowserLocationsTest, FirefoxIsFoundInEitherOfItsFolders) {
  const fs::path legacy = home() / ".mozilla/firefox";
  const fs::path config = home() / ".config/mozilla/firefox";
  const fs::path xdg = system_.dir().path() / "xdg";
  struct Case {
    const char* name;
    std::vector<std::pair<fs::path, std::string>> firefox;  // roots with a profile named by their ini
    std::vector<fs::path> unnamed;                          // profile folders no ini names
    bool useXdg;
    fs::path expected;  // the profile read; empty: none
  };
  // Two rules meet here. Between two folders with an ini file the legacy one wins, but a profile
  // named by an ini in the newer folder beats a ".default" folder in the legacy one that no ini
  // names.
  const Case cases[] = {
      {"the folder of current releases", {{config, "new.default-release"}}, {}, false, config / "new.default-release"},
      {"the legacy folder", {{legacy, "old.default"}}, {}, false, legacy / "old.default"},
      {"both: the legacy one, which Firefox keeps using",
       {{legacy, "old.default"}, {config, "new.default-release"}},
       {},
       false,
       legacy / "old.default"},
      {"an ini file's default wins over a listed name in the other folder",
       {{config, "named.work"}},
       {legacy / "listed.default"},
       false,
       config / "named.work"},
      {"no ini file: a \".default\" folder of either",
       {},
       {config / "x.default-release"},
       false,
       config / "x.default-release"},
      {"below $XDG_CONFIG_HOME",
       {{xdg / "mozilla/firefox", "x.default"}, {config, "not.default"}},
       {},
       true,
       xdg / "mozilla/firefox/x.default"},
      {"no profile", {}, {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The legacy folder lies outside ~/.config, so three trees are cleared to start each case from
    // nothing.
    for (const fs::path& folder : {home() / ".mozilla", home() / ".config", xdg}) fs::remove_all(folder);
    if (c.useXdg)
      env_.set("XDG_CONFIG_HOME", xdg.string());
    else
      env_.unset("XDG_CONFIG_HOME");
    for (const auto& [root, profile] : c.firefox) makeFirefox(root, profile);
    for (const auto& folder : c.unnamed) makeFolder(folder);
    PrivacyService::findStorePaths();
    // Unlike the Chrome row, Firefox has no fallback place: without a profile the path is empty.
    EXPECT_EQ(PrivacyService::firefoxHistoryPath(), c.expected.empty() ? "" : (c.expected / "places.sqlite").string());
    EXPECT_EQ(PrivacyService::isBrowserExist("firefox"), !c.firefox.empty() || !c.unnamed.empty());
  }
}

// Profiles and store paths are found afresh by every scan, and a clean works
// on the stores its scan listed.
TEST_F(BrowserLocationsTest, AProfileMadeAfterAScanIsFoundByTheNext) {
  // This first scan meets no browser, so the later counts can come only from paths looked up
  // again.
  scan();
  EXPECT_EQ(entries(kChrome, Kind::Cookie), 0u);
  EXPECT_EQ(entries(kFirefox, Kind::Cookie), 0u);

  // Chromium and a current Firefox start for the first time.
  const fs::path chromium = home() / ".config/chromium/Default";
  createStore(chromium / "Cookies", schema("chrome-cookies.sql"),
              "insert into cookies values (13300000000000000, 'a.example', '', 'sid', 'SECRET', x'00', '/', 0, 1,"
              " 1, 0, 1, 1, 1, 0, 2, 443, 0, 0, 0);");
  const fs::path config = home() / ".config/mozilla/firefox";
  makeFirefox(config, "n.default-release");
  createStore(config / "n.default-release/cookies.sqlite", schema("firefox-cookies.sql"),
              "insert into moz_cookies(id, name, value, host, path, creationTime) values"
              " (40, 'sid', 'SECRET', 'a.example', '/', 90000000), (41, 'sid', 'SECRET', 'b.example', '/', 0);");
  scan();
  EXPECT_EQ(entries(kChrome, Kind::Cookie), 1u);
  EXPECT_EQ(entries(kFirefox, Kind::Cookie), 2u);

  // Google Chrome appears after the scan: the clean still empties the store
  // the scan listed, and the next scan reads Google Chrome.
  fs::create_directories(home() / ".config/google-chrome/Default");
  // Google Chrome's folder now exists, so a fresh lookup would no longer choose Chromium. The one
  // cookie must still go from Chromium's store.
  checkKind(kChrome, Kind::Cookie);
  const auto result = PrivacyService::cleanChrome(kChrome);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->count, 1);
  EXPECT_TRUE(column(chromium / "Cookies", "select host_key from cookies").empty());
  scan();
  // Neither profile has a History, so Google Chrome is taken although it has no Cookies file and
  // Chromium has one.
  EXPECT_EQ(PrivacyService::chromeCookiePath(), (home() / ".config/google-chrome/Default/Cookies").string());
}

}  // namespace
