// Where the Privacy module finds the browsers' stores: the platform's profile
// folders, the Firefox default profile, and the thirteen store paths.
#include <gtest/gtest.h>

#include <fstream>

#include "privacy/privacy_folder_info.h"
#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyFolderInfo;
using privacy::PrivacyService;
namespace fs = std::filesystem;

class StorePathsTest : public privacytest::PrivacyTest {
 protected:
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
};

TEST_F(StorePathsTest, FirefoxProfileIsTheOneItsIniFilesMarkAsDefault) {
  const fs::path root = firefoxRoot();
  const fs::path elsewhere = home() / "elsewhere/abs.default";
  struct Case {
    const char* name;
    std::string profilesIni, installsIni;
    std::vector<std::string> folders;  // below the Firefox root
    std::string expected;              // below the Firefox root, or absolute
  };
  const Case cases[] = {
      {"an installation's default wins over the legacy mark",
       "[Install4F96D1932A9F858E]\nDefault=abc.default-release\nLocked=1\n\n"
       "[Profile1]\nName=default\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
       "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n",
       "", {"abc.default-release", "old.default"}, "abc.default-release/"},
      {"the legacy mark", "[General]\nStartWithLastProfile=1\n\n[Profile0]\nIsRelative=1\nPath=x1.mine\n\n"
                          "[Profile1]\r\nIsRelative=1\r\nPath=x2.work\r\nDefault=1\r\n",
       "", {"x1.mine", "x2.work", "z.default"}, "x2.work/"},
      {"an absolute profile", "[Profile0]\nIsRelative=0\nPath=" + elsewhere.string() + "\nDefault=1\n", "", {},
       elsewhere.string() + "/"},
      {"installs.ini when profiles.ini names none", "[Profile0]\nIsRelative=1\nPath=p.one\n",
       "[308046B0AF4A39CB]\nDefault=p.one\n", {"p.one", "q.default"}, "p.one/"},
      {"a marked profile that is gone: the folder's last \".default\"",
       "[Profile0]\nIsRelative=1\nPath=gone.default\nDefault=1\n", "",
       {"a.default", "b.default-release", ".hidden.default", "c.other"}, "b.default-release/"},
      {"no ini at all, a name with a space", "", "", {"My Profile.default"}, "My Profile.default/"},
      {"no profile", "", "", {"c.other"}, ""},
  };
  fs::create_directories(elsewhere);
  for (const auto& c : cases) {
    fs::remove_all(root);
    fs::create_directories(root);
    if (!c.profilesIni.empty()) write(root / "profiles.ini", c.profilesIni);
    if (!c.installsIni.empty()) write(root / "installs.ini", c.installsIni);
    for (const auto& folder : c.folders) fs::create_directories(root / folder);
    write(root / "x.default", "a file is no profile");
    const std::string expected =
        c.expected.empty() || c.expected.front() == '/' ? c.expected : (root / c.expected).string();
    EXPECT_EQ(PrivacyFolderInfo::getFireFoxPath(), expected) << c.name;
  }
}

// A profile folder may be a link (moved to another disk, say): Firefox opens
// what it names, and so does the reader, by the folder's real path.
TEST_F(StorePathsTest, AFirefoxProfileThatIsALinkIsFollowed) {
  const fs::path root = firefoxRoot();
  const fs::path real = home() / "disk/abc.default-release";
  fs::create_directories(real);
  write(home() / "disk/a-file", "no profile");
  struct Case {
    const char* name;
    fs::path linkTarget;
    std::string expected;
  };
  const Case cases[] = {
      {"a link to a folder", real, real.string() + "/"},
      {"a relative link to a folder", "../../disk/abc.default-release", real.string() + "/"},
      {"a link to a file", home() / "disk/a-file", ""},
      {"a link to nothing", home() / "disk/gone", ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(root);
    write(root / "profiles.ini", "[Profile0]\nIsRelative=1\nPath=linked\nDefault=1\n");
    fs::create_symlink(c.linkTarget, root / "linked");
    EXPECT_EQ(PrivacyFolderInfo::getFireFoxPath(), c.expected) << c.name;
  }
}

TEST_F(StorePathsTest, StorePathsFollowThePlatformAndStayFixedUntilReset) {
  fs::create_directories(firefoxRoot() / "k.default-release");
  freezeFixtures();
  const std::string chrome = chromeProfile().string() + "/";
  const std::string firefox = (firefoxRoot() / "k.default-release").string() + "/";
  EXPECT_EQ(PrivacyService::chromeHistoryPath(), chrome + "History");
  EXPECT_EQ(PrivacyService::chromeCookiePath(), chrome + "Cookies");
  EXPECT_EQ(PrivacyService::chromeLoginPath(), chrome + "Login Data");
  EXPECT_EQ(PrivacyService::chromeAutoPath(), chrome + "Web Data");
  EXPECT_EQ(PrivacyService::chromeLocalStorePath(), chrome + "Local Storage");
  EXPECT_EQ(PrivacyService::firefoxHistoryPath(), firefox + "places.sqlite");
  EXPECT_EQ(PrivacyService::firefoxCookiesPath(), firefox + "cookies.sqlite");
  EXPECT_EQ(PrivacyService::firefoxLoginPath(), firefox + "logins.json");
  EXPECT_EQ(PrivacyService::firefoxAutoPath(), firefox + "formhistory.sqlite");
  EXPECT_EQ(PrivacyService::firefoxLocalStorePath(), firefox + "storage/default");
  // Safari has no place on this platform.
  EXPECT_EQ(PrivacyService::safariHistoryPath(), "");
  EXPECT_EQ(PrivacyService::safariDownloadPath(), "");
  EXPECT_EQ(PrivacyService::safariLocalStorePath(), "");
  EXPECT_TRUE(PrivacyService::isBrowserExist("firefox"));
  EXPECT_FALSE(PrivacyService::isBrowserExist("chrome"));
  EXPECT_FALSE(PrivacyService::isBrowserExist("safari"));
  EXPECT_FALSE(PrivacyService::isBrowserExist("Firefox"));

  // A profile removed after the first use is not noticed until a reset.
  expectFixturesUnchanged();
  fs::remove_all(firefoxRoot());
  EXPECT_EQ(PrivacyService::firefoxHistoryPath(), firefox + "places.sqlite");
  PrivacyService::resetStorePathsForTesting();
  // No profile: no Firefox store at all, never a path relative to the working folder.
  EXPECT_EQ(PrivacyService::firefoxHistoryPath(), "");
  EXPECT_EQ(PrivacyService::firefoxLocalStorePath(), "");
}

TEST_F(StorePathsTest, OnMacOSTheStoresAreInTheLibraryFolders) {
  useLayout(platform::BrowserLayout::MacOS);
  const fs::path library = home() / "Library";
  write(library / "Application Support/Firefox/profiles.ini",
        "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/m.default\nDefault=1\n");
  fs::create_directories(library / "Application Support/Firefox/Profiles/m.default");
  fs::create_directories(library / "Safari");
  freezeFixtures();
  const std::string chrome = (library / "Application Support/Google/Chrome/Default").string() + "/";
  EXPECT_EQ(PrivacyService::chromeCookiePath(), chrome + "Cookies");
  EXPECT_EQ(PrivacyService::firefoxAutoPath(),
            (library / "Application Support/Firefox/Profiles/m.default/formhistory.sqlite").string());
  EXPECT_EQ(PrivacyService::safariHistoryPath(), (library / "Safari/History.db").string());
  EXPECT_EQ(PrivacyService::safariDownloadPath(), (library / "Safari/Downloads.plist").string());
  EXPECT_EQ(PrivacyService::safariLocalStorePath(), (library / "Safari/LocalStorage/StorageTracker.db").string());
  EXPECT_TRUE(PrivacyService::isBrowserExist("safari"));

  // Without an ini file the Profiles folder is searched.
  expectFixturesUnchanged();
  fs::remove(library / "Application Support/Firefox/profiles.ini");
  EXPECT_EQ(PrivacyFolderInfo::getFireFoxPath(),
            (library / "Application Support/Firefox/Profiles/m.default").string() + "/");
}

TEST(BowserList, RawValuesNameTheKindNodes) {
  const std::pair<PrivacyService::BowserList, const char*> table[] = {
      {PrivacyService::BowserList::Visit, "Visit History"},
      {PrivacyService::BowserList::Download, "Downloads History"},
      {PrivacyService::BowserList::DownloadFile, "Downloaded Files"},
      {PrivacyService::BowserList::KeyWord, "Search History"},
      {PrivacyService::BowserList::Cookie, "Cookies"},
      {PrivacyService::BowserList::Login, "Login History"},
      {PrivacyService::BowserList::Auto, "Auto Fill History"},
      {PrivacyService::BowserList::LocalStore, "HTML5 Local Storage"},
  };
  for (const auto& [kind, raw] : table) {
    EXPECT_EQ(PrivacyService::rawValue(kind), raw);
    EXPECT_EQ(PrivacyService::bowserList(raw), kind);
  }
  for (const char* other : {"cookies", "Cookie", "", "Cookies "}) EXPECT_FALSE(PrivacyService::bowserList(other));
}

}  // namespace
