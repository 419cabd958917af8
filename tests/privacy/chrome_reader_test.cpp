// Google Chrome's stores, built with its real table layouts, read into kind nodes.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <set>

#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/sqlite_handle.h"
#include "privacy/trace_key.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyFolderInfo;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using namespace privacytest;

// 2022-06-18 04:26:40 UTC in Chrome's microseconds since 1601.
constexpr int64_t kChromeNoon = 13300000000000000;
constexpr double kNoon = 1655526400;

std::string download(int id, const std::string& target, int64_t start) {
  return "insert into downloads values (" + std::to_string(id) + ", 'guid" + std::to_string(id) + "', '" + target +
         "', '" + target + "', " + std::to_string(start) +
         ", 0, 0, 1, 0, 0, x'', 0, 0, 0, 0, '', '', '', '', '', '', '', '', '', '', '', '', '');";
}

std::string cookie(int64_t created, const std::string& host, const std::string& value) {
  return "insert into cookies values (" + std::to_string(created) + ", '" + host + "', '', 'sid', '" + value +
         "', x'00', '/', 0, 1, 1, 0, 1, 1, 1, 0, 2, 443, 0, 0, 0);";
}

class ChromeReaderTest : public PrivacyTest {
 protected:
  void buildHistory(const std::string& rows) {
    createStore(chromeProfile() / "History", schema("chrome-history.sql"), rows);
  }

  void buildProfile() {
    present_ = home() / "Downloads/present file.bin";
    fs::create_directories(present_.parent_path());
    std::ofstream(present_) << std::string(1000, 'd');
    buildHistory(
        "insert into urls(id, url, title, last_visit_time) values (1, 'https://a.example/', 'A', 0),"
        " (2, 'https://search.example/?q=cats', 'cats - Search', 0), (3, 'not a url', 'odd', 0);"
        "insert into visits(id, url, visit_time) values (10, 1, " + std::to_string(kChromeNoon) + "),"
        " (11, 1, " + std::to_string(kChromeNoon + 1000000) + "), (12, 2, 0);"
        "insert into keyword_search_terms values (2, 2, 'cats', 'cats'), (2, 3, 'odd', 'odd');" +
        download(1, present_.string(), kChromeNoon + 3) + download(2, (home() / "Downloads/gone.bin").string(),
                                                                   kChromeNoon + 2) +
        download(3, "present file.bin", kChromeNoon + 1) + download(4, "", kChromeNoon));
    createStore(chromeProfile() / "Cookies", schema("chrome-cookies.sql"),
                cookie(kChromeNoon, "a.example", "SECRET-1") + cookie(kChromeNoon, "b.example", "SECRET-2"));
    createStore(chromeProfile() / "Login Data", schema("chrome-login_data.sql"),
                "insert into logins(origin_url, signon_realm, username_value, password_value, date_created,"
                " blacklisted_by_user, scheme) values"
                " ('https://a.example/login', 'https://a.example/', 'ann', 'hunter2', " +
                    std::to_string(kChromeNoon) + ", 0, 0),"
                " ('https://a.example/login', 'https://a.example/', 'o,brien', 'hunter3', " +
                    std::to_string(kChromeNoon) + ", 0, 0);");
    createStore(chromeProfile() / "Web Data", schema("chrome-web_data.sql"),
                "insert into autofill(name, value, value_lower, date_created) values"
                " ('email', 'a,b@example.com', 'a,b@example.com', 1655526400), ('city', '', '', 0);");
    const fs::path storage = chromeProfile() / "Local Storage";
    fs::create_directories(storage / "leveldb");
    std::ofstream(storage / "https_a.example_0.localstorage") << std::string(300, 's');
    std::ofstream(storage / "https_a.example_0.localstorage-journal") << "j";
    std::ofstream(storage / "old.localstorage-journal.bak") << "j";
    std::ofstream(storage / ".hidden") << "h";
  }

  fs::path present_;
};

TEST_F(ChromeReaderTest, EveryStoreGivesItsKindNodeInKindOrder) {
  buildProfile();
  freezeFixtures();
  ProgressLog log;
  const auto tree = PrivacyFolderInfo::getChromeInfoList(log.callback());
  expectBundleImages(tree);
  platform::dispatch::drainMain();

  const std::string history = (chromeProfile() / "History").string();
  EXPECT_EQ(*log.texts, (std::vector<std::string>{history, history, history,
                                                  (chromeProfile() / "Cookies").string(),
                                                  (chromeProfile() / "Login Data").string(),
                                                  (chromeProfile() / "Web Data").string(),
                                                  (chromeProfile() / "Local Storage").string()}));
  EXPECT_EQ(*log.texts, reportsWhenAllThere(privacy::reader::chromeKinds()));
  expectFiledAsTable(tree, privacy::reader::chromeKinds());

  ASSERT_EQ(tree.size(), 8u);
  int64_t expectedIndex = 0;
  for (Kind kind : PrivacyService::allKinds) {
    auto n = node(tree, kind);
    ASSERT_TRUE(n) << PrivacyService::rawValue(kind);
    EXPECT_EQ(n->findex, expectedIndex++);
    EXPECT_EQ(n->name, PrivacyService::rawValue(kind));
    EXPECT_TRUE(n->isPackage);
    EXPECT_EQ(n->checked, 0);
    EXPECT_EQ(n->url.absoluteString(), "");  // a kind is no file
    int64_t sum = 0;
    for (size_t i = 0; i < n->children.size(); ++i) {
      EXPECT_EQ(n->children[i]->findex, static_cast<int64_t>(i));
      EXPECT_TRUE(n->children[i]->icon.filePath.ends_with("/images/chrome.svg"));
      sum += n->children[i]->size;
    }
    EXPECT_EQ(n->size, sum) << n->name;
  }
  EXPECT_TRUE(node(tree, Kind::LocalStore)->icon.filePath.ends_with("/images/Private_LocalStroge.svg"));

  // Visits: keyed by the visit's own id, named by the page address.
  const auto& visits = node(tree, Kind::Visit)->children;
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(keys(visits), (std::vector<std::string>{"10", "11", "12"}));
  EXPECT_EQ(visits[0]->name, "https://a.example/");
  EXPECT_EQ(visits[0]->size, 512);
  EXPECT_DOUBLE_EQ(seconds(visits[0]->date), kNoon);
  EXPECT_DOUBLE_EQ(seconds(visits[1]->date), kNoon + 1);
  EXPECT_EQ(visits[2]->date, privacy::noDate());  // Chrome's zero time
  EXPECT_EQ(visits[0]->url.absoluteString(), "");

  // Downloads: every record; only the file that is there, absolute, as a file entry.
  const auto& downloads = node(tree, Kind::Download)->children;
  EXPECT_EQ(keys(downloads), (std::vector<std::string>{"1", "2", "3", "4"}));  // newest first
  EXPECT_EQ(downloads[3]->name, std::string(PrivacyService::defaultName));
  EXPECT_DOUBLE_EQ(seconds(downloads[3]->date), kNoon);
  const auto files = node(tree, Kind::DownloadFile);
  ASSERT_EQ(files->children.size(), 1u);
  EXPECT_EQ(files->children[0]->name, present_.string());
  EXPECT_EQ(files->children[0]->size, 1000);
  EXPECT_EQ(files->size, 1000);
  EXPECT_EQ(files->children[0]->url, platform::Url::fileURLWithPath(present_.string()));

  // Search terms: the page's title, its address, and the url id their rows are found by.
  const auto& terms = node(tree, Kind::KeyWord)->children;
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(names(terms), (std::vector<std::string>{"cats - Search", "odd"}));
  EXPECT_EQ(keys(terms), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(terms[0]->url.absoluteString(), "https://search.example/?q=cats");
  EXPECT_EQ(terms[1]->url.absoluteString(), "");  // "not a url" does not parse
  EXPECT_EQ(terms[0]->date, privacy::noDate());   // no time column: no date, never an infinite one

  // Cookies: by row, without their values.
  const auto& cookies = node(tree, Kind::Cookie)->children;
  ASSERT_EQ(cookies.size(), 2u);
  // Both were made in the same microsecond: only the row tells them apart.
  const auto cookieKeys = keys(cookies);
  const auto cookieHosts = names(cookies);
  EXPECT_EQ(std::set<std::string>(cookieKeys.begin(), cookieKeys.end()), (std::set<std::string>{"1", "2"}));
  EXPECT_EQ(std::set<std::string>(cookieHosts.begin(), cookieHosts.end()),
            (std::set<std::string>{"a.example", "b.example"}));
  EXPECT_DOUBLE_EQ(seconds(cookies[0]->date), kNoon);

  // Logins: origin, realm and user name, kept apart; never the password.
  const auto& logins = node(tree, Kind::Login)->children;
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0]->name, "https://a.example/");
  EXPECT_EQ(privacy::keyParts(logins[1]->dbNumber),
            (std::vector<std::string>{"https://a.example/login", "https://a.example/", "o,brien"}));
  EXPECT_DOUBLE_EQ(seconds(logins[0]->date), kNoon);

  const auto& autofill = node(tree, Kind::Auto)->children;
  ASSERT_EQ(autofill.size(), 2u);
  EXPECT_EQ(privacy::keyParts(autofill[0]->dbNumber), (std::vector<std::string>{"email", "a,b@example.com"}));
  EXPECT_EQ(autofill[1]->dbNumber, "city,");
  EXPECT_DOUBLE_EQ(seconds(autofill[0]->date), kNoon);

  // Local storage: the folder's visible children but the journals.
  const auto& storage = node(tree, Kind::LocalStore)->children;
  EXPECT_EQ(names(storage), (std::vector<std::string>{"https_a.example_0.localstorage", "leveldb"}));
  EXPECT_EQ(storage[0]->size, 300);
  EXPECT_EQ(storage[1]->size, 0);

  for (const auto& [kind, n] : tree)
    for (const auto& entry : n->children)
      for (const std::string& text : {entry->name, entry->dbNumber, entry->url.absoluteString()})
        EXPECT_TRUE(text.find("SECRET") == std::string::npos && text.find("hunter") == std::string::npos) << text;
}

// Chrome keeps plain paths: a "%" in a real file name is not an escape, or
// the entry would name, and a clean remove, another file.
TEST_F(ChromeReaderTest, DownloadPathsAreTakenAsWritten) {
  const fs::path escaped = home() / "Downloads/report%41.pdf";
  fs::create_directories(escaped.parent_path());
  std::ofstream(escaped) << "kept name";
  std::ofstream(home() / "Downloads/reportA.pdf") << "other file";
  buildHistory(download(1, escaped.string(), kChromeNoon));

  const auto tree = PrivacyFolderInfo::getChromeInfoList(nullptr);
  platform::dispatch::drainMain();
  const auto files = node(tree, Kind::DownloadFile);
  ASSERT_EQ(files->children.size(), 1u);
  EXPECT_EQ(files->children[0]->name, escaped.string());
  EXPECT_EQ(files->children[0]->url, platform::Url::fileURLWithPath(escaped.string()));
}

TEST_F(ChromeReaderTest, MissingLockedAndDamagedStoresGiveNoNode) {
  buildHistory("insert into urls(id, url, title, last_visit_time) values (1, 'https://a.example/', 'A', 0);"
               "insert into visits(id, url, visit_time) values (10, 1, 1);");
  std::ofstream(chromeProfile() / "Cookies") << std::string(4096, '#');  // damaged
  createStore(chromeProfile() / "Login Data", schema("chrome-login_data.sql"), "");
  std::ofstream(chromeProfile() / "Web Data").flush();  // empty: a database without tables
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((chromeProfile() / "Login Data").c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle browser(raw);
  ASSERT_EQ(sqlite3_exec(browser.get(), "pragma locking_mode=exclusive; begin exclusive;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  freezeFixtures([](const fs::path& p) { return p.string().ends_with("-journal"); });

  const auto tree = PrivacyFolderInfo::getChromeInfoList(nullptr);
  std::vector<Kind> kinds;
  for (const auto& [kind, n] : tree) kinds.push_back(kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Visit, Kind::Download, Kind::DownloadFile, Kind::KeyWord, Kind::Auto}));
  EXPECT_EQ(node(tree, Kind::Visit)->children.size(), 1u);
  // History holds visits but no downloads: the two download kinds are there, empty.
  EXPECT_TRUE(node(tree, Kind::Download)->children.empty());
  EXPECT_EQ(node(tree, Kind::DownloadFile)->size, 0);
  EXPECT_TRUE(node(tree, Kind::Auto)->children.empty());
  EXPECT_EQ(node(tree, Kind::Auto)->findex, 4);
  expectFiledAsTable(tree, privacy::reader::chromeKinds());
  expectFixturesUnchanged();
}

TEST_F(ChromeReaderTest, WithoutChromeNothingIsReadOrCreated) {
  freezeFixtures();
  ProgressLog log;
  EXPECT_TRUE(PrivacyFolderInfo::getChromeInfoList(log.callback()).empty());
  platform::dispatch::drainMain();
  EXPECT_TRUE(log.texts->empty());
  EXPECT_FALSE(fs::exists(chromeProfile()));
}

}  // namespace
