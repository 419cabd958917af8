// A Firefox profile, built with its real table layouts, read into kind nodes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "privacy/privacy_folder_info.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyFolderInfo;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using namespace privacytest;

// Form history is not among the shared layouts: the columns the reader reads.
constexpr const char* kFormHistoryLayout =
    "CREATE TABLE moz_formhistory (id INTEGER PRIMARY KEY, fieldname TEXT NOT NULL, value TEXT NOT NULL,"
    " timesUsed INTEGER, firstUsed INTEGER, lastUsed INTEGER, guid TEXT);";

class FirefoxReaderTest : public PrivacyTest {
 protected:
  void SetUp() override {
    PrivacyTest::SetUp();
    profile_ = firefoxRoot() / "abc.default-release";
    fs::create_directories(profile_);
    std::ofstream(firefoxRoot() / "profiles.ini")
        << "[Install4F96D1932A9F858E]\nDefault=abc.default-release\n\n"
           "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n";
  }

  void buildProfile() {
    present_ = home() / "Downloads/present file.bin";
    fs::create_directories(present_.parent_path());
    std::ofstream(present_) << std::string(700, 'd');
    const std::string presentURL = platform::Url::fileURLWithPath(present_.string()).absoluteString();
    createStore(profile_ / "places.sqlite", schema("firefox-places.sql"),
                "insert into moz_places(id, url, title, last_visit_date) values"
                " (1, 'https://a.example/', 'A', 95000000), (2, 'https://never.example/', 'N', null),"
                " (3, 'https://kw.example/search', 'K', 11100000);"
                "insert into moz_historyvisits(id, place_id, visit_date) values (100, 1, 90000000), (101, 1, 95000000);"
                "insert into moz_anno_attributes values (1, 'downloads/destinationFileURI'),"
                " (2, 'downloads/metaData'), (3, 'bookmarkProperties/description');"
                "insert into moz_annos(id, place_id, anno_attribute_id, content, dateAdded) values"
                " (20, 1, 1, '" + presentURL + "', 90000000), (21, 1, 2, '{\"state\":1}', 90000000),"
                " (22, 2, 3, 'a bookmark note', 90000000), (23, 2, 1, 'file:///nowhere/gone.bin', 80000000);"
                "insert into moz_keywords(id, keyword, place_id) values (30, 'kw', 3);",
                /*wal=*/true);
    createStore(profile_ / "cookies.sqlite", schema("firefox-cookies.sql"),
                "insert into moz_cookies(id, name, value, host, path, creationTime) values"
                " (40, 'sid', 'SECRET', 'a.example', '/', 90000000);");
    createStore(profile_ / "formhistory.sqlite", kFormHistoryLayout,
                "insert into moz_formhistory values (17, 'email', 'me@example.com', 1, 10000000, 10000000, 'g');");
    std::ofstream(profile_ / "logins.json")
        << R"({"nextId":4,"logins":[)"
           R"({"id":1,"hostname":"https://a.example","formSubmitURL":"https://a.example/login",)"
           R"("encryptedUsername":"ENC-USER","encryptedPassword":"ENC-PASS","timeCreated":90000},)"
           R"({"hostname":"https://no-id.example"},)"
           R"({"id":3,"formSubmitURL":null,"encryptedPassword":"ENC-PASS"}],"version":3})";
    const fs::path site = profile_ / "storage/default/https+++a.example";
    fs::create_directories(site / "ls");
    std::ofstream(site / "ls/data.sqlite") << std::string(1000, 'x');
    std::ofstream(site / ".metadata") << std::string(500, 'm');
    std::ofstream(site / "ls/usage") << std::string(200, 'u');
    fs::create_directories(profile_ / "storage/default/empty+++site");
    fs::create_directories(profile_ / "storage/default/.hidden+++site");
  }

  fs::path profile_, present_;
};

TEST_F(FirefoxReaderTest, EveryStoreGivesItsKindNode) {
  buildProfile();
  freezeFixtures();
  ProgressLog log;
  const auto tree = PrivacyFolderInfo::getFireFoxInfoList(log.callback());
  expectBundleImages(tree);
  platform::dispatch::drainMain();

  const std::string places = (profile_ / "places.sqlite").string();
  EXPECT_EQ(*log.texts,
            (std::vector<std::string>{places, places, places, (profile_ / "cookies.sqlite").string(),
                                      (profile_ / "formhistory.sqlite").string(), (profile_ / "logins.json").string(),
                                      (profile_ / "storage/default").string()}));
  EXPECT_EQ(*log.texts, reportsWhenAllThere(privacy::reader::firefoxKinds()));
  expectFiledAsTable(tree, privacy::reader::firefoxKinds());

  ASSERT_EQ(tree.size(), 8u);
  const std::pair<Kind, int64_t> order[] = {{Kind::Visit, 0}, {Kind::Download, 1}, {Kind::DownloadFile, 2},
                                            {Kind::KeyWord, 3}, {Kind::Cookie, 4}, {Kind::Auto, 5},
                                            {Kind::Login, 6}, {Kind::LocalStore, 7}};
  for (const auto& [kind, findex] : order) EXPECT_EQ(node(tree, kind)->findex, findex);

  // Two visits of one page, each keyed by its own visit row; pages never visited are not listed.
  const auto& visits = node(tree, Kind::Visit)->children;
  EXPECT_EQ(keys(visits), (std::vector<std::string>{"101", "100"}));
  EXPECT_EQ(names(visits), (std::vector<std::string>{"https://a.example/", "https://a.example/"}));
  EXPECT_DOUBLE_EQ(seconds(visits[1]->date), 90);

  // Downloads are the download annotations only.
  const auto& downloads = node(tree, Kind::Download)->children;
  EXPECT_EQ(keys(downloads), (std::vector<std::string>{"20", "23"}));
  EXPECT_EQ(node(tree, Kind::Download)->size, 1024);
  const auto files = node(tree, Kind::DownloadFile);
  ASSERT_EQ(files->children.size(), 1u);
  EXPECT_EQ(files->children[0]->name, present_.string());
  EXPECT_EQ(files->children[0]->dbNumber, "20");
  EXPECT_EQ(files->children[0]->url, platform::Url::fileURLWithPath(present_.string()));
  EXPECT_EQ(files->size, 700);

  const auto& keywords = node(tree, Kind::KeyWord)->children;
  ASSERT_EQ(keywords.size(), 1u);
  EXPECT_EQ(keywords[0]->name, "kw");
  EXPECT_EQ(keywords[0]->dbNumber, "30");
  EXPECT_EQ(keywords[0]->url.absoluteString(), "https://kw.example/search");
  EXPECT_DOUBLE_EQ(seconds(keywords[0]->date), 11.1);

  const auto& cookies = node(tree, Kind::Cookie)->children;
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0]->name, "a.example");
  EXPECT_EQ(cookies[0]->dbNumber, "40");
  EXPECT_DOUBLE_EQ(seconds(cookies[0]->date), 90);

  const auto& forms = node(tree, Kind::Auto)->children;
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0]->name, "email");
  EXPECT_EQ(forms[0]->dbNumber, "17,17");
  EXPECT_DOUBLE_EQ(seconds(forms[0]->date), 10);

  // Logins keep their place in the array; one without an id is left out.
  const auto login = node(tree, Kind::Login);
  ASSERT_EQ(login->children.size(), 2u);
  EXPECT_EQ(login->size, 1024);
  EXPECT_EQ(login->children[0]->findex, 0);
  EXPECT_EQ(login->children[1]->findex, 2);
  EXPECT_EQ(names(login->children), (std::vector<std::string>{"https://a.example/login", ""}));
  EXPECT_EQ(keys(login->children), (std::vector<std::string>{"1", "3"}));
  EXPECT_DOUBLE_EQ(seconds(login->children[0]->date), 90);
  EXPECT_EQ(login->children[1]->date, privacy::noDate());

  // Site storage: visible site folders, sized by every file in them at any
  // depth, hidden ones too (removing the folder frees them).
  const auto storage = node(tree, Kind::LocalStore);
  EXPECT_EQ(names(storage->children), (std::vector<std::string>{"empty+++site", "https+++a.example"}));
  EXPECT_EQ(storage->children[0]->size, 0);
  EXPECT_EQ(storage->children[1]->size, 1700);
  EXPECT_EQ(storage->size, 1700);
  EXPECT_EQ(storage->children[1]->url.path(), (profile_ / "storage/default/https+++a.example").string());

  for (const auto& [kind, n] : tree)
    for (const auto& entry : n->children)
      for (const std::string& text : {entry->name, entry->dbNumber})
        EXPECT_TRUE(text.find("SECRET") == std::string::npos && text.find("ENC-") == std::string::npos) << text;
}

// Firefox, closed, leaves its WAL stores with an empty "-wal" and no "-shm";
// stopped before its checkpoint, with rows only in the "-wal". Either way a
// scan lists every row and leaves the profile byte for byte as it was.
TEST_F(FirefoxReaderTest, StoresAsFirefoxLeftThemAreReadWithoutAChange) {
  for (const bool framesInLog : {false, true}) {
    SCOPED_TRACE(framesInLog ? "rows only in the log" : "empty logs");
    fs::remove_all(profile_);
    fs::create_directories(profile_);
    buildProfile();
    const fs::path places = profile_ / "places.sqlite", cookies = profile_ / "cookies.sqlite";
    execute(cookies, "pragma journal_mode=wal;");
    if (framesInLog) {
      leaveInLog(places, "insert into moz_historyvisits(id, place_id, visit_date) values (102, 1, 99000000);");
      leaveInLog(cookies, "insert into moz_cookies(id, name, value, host, path, creationTime) values"
                          " (41, 'sid', 'SECRET', 'log.example', '/', 0);");
    } else {
      leaveEmptyLog(places);
      leaveEmptyLog(cookies);
    }
    freezeFixtures();

    const auto tree = PrivacyFolderInfo::getFireFoxInfoList(nullptr);
    platform::dispatch::drainMain();
    const std::vector<std::string> visits = keys(node(tree, Kind::Visit)->children);
    const std::vector<std::string> hosts = names(node(tree, Kind::Cookie)->children);
    if (framesInLog) {
      EXPECT_EQ(visits, (std::vector<std::string>{"102", "101", "100"}));
      EXPECT_EQ(hosts, (std::vector<std::string>{"a.example", "log.example"}));
    } else {
      EXPECT_EQ(visits, (std::vector<std::string>{"101", "100"}));
      EXPECT_EQ(hosts, (std::vector<std::string>{"a.example"}));
    }
    expectFixturesUnchanged();
  }
}

TEST_F(FirefoxReaderTest, AProfileFolderThatIsALinkIsRead) {
  buildProfile();
  const fs::path moved = home() / "disk/abc.default-release";
  fs::create_directories(moved.parent_path());
  fs::rename(profile_, moved);
  fs::create_symlink(moved, profile_);
  freezeFixtures();

  const auto tree = PrivacyFolderInfo::getFireFoxInfoList(nullptr);
  platform::dispatch::drainMain();
  EXPECT_EQ(tree.size(), 8u);
  EXPECT_EQ(keys(node(tree, Kind::Visit)->children), (std::vector<std::string>{"101", "100"}));
  EXPECT_EQ(PrivacyService::firefoxHistoryPath(), (moved / "places.sqlite").string());
  EXPECT_EQ(node(tree, Kind::LocalStore)->children.size(), 2u);
}

TEST_F(FirefoxReaderTest, MissingAndDamagedStoresGiveNoNode) {
  createStore(profile_ / "places.sqlite", schema("firefox-places.sql"), "");
  std::ofstream(profile_ / "logins.json") << R"({"logins": [ {"id": 1,)";  // cut off
  std::ofstream(profile_ / "formhistory.sqlite") << std::string(2048, 'F');
  fs::create_directories(profile_ / "storage/default");
  freezeFixtures();

  testing::internal::CaptureStdout();
  const auto tree = PrivacyFolderInfo::getFireFoxInfoList(nullptr);
  const std::string printed = testing::internal::GetCapturedStdout();
  // One line for each damaged store; a missing one is no news.
  for (const auto& [store, reason] : {std::pair{"logins.json", "damaged: not a logins file"},
                                      std::pair{"formhistory.sqlite", "damaged: file is not a database"},
                                      std::pair{"cookies.sqlite", ""}}) {
    const std::string line = "left alone: " + (profile_ / store).string() + " (";
    size_t count = 0;
    for (size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1)) ++count;
    EXPECT_EQ(count, *reason ? 1u : 0u) << store << ":\n" << printed;
    if (*reason) {
      EXPECT_NE(printed.find(line + reason + ")"), std::string::npos) << printed;
    }
  }
  std::vector<Kind> kinds;
  for (const auto& [kind, n] : tree) kinds.push_back(kind);
  // No cookies.sqlite: no Cookie node, and none is created.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Visit, Kind::Download, Kind::DownloadFile, Kind::KeyWord,
                                      Kind::LocalStore}));
  for (const auto& [kind, n] : tree) EXPECT_TRUE(n->children.empty()) << n->name;
  EXPECT_EQ(node(tree, Kind::LocalStore)->findex, 4);
  expectFiledAsTable(tree, privacy::reader::firefoxKinds());
}

TEST_F(FirefoxReaderTest, WithoutAProfileFirefoxIsAbsent) {
  fs::remove_all(firefoxRoot());
  fs::create_directories(firefoxRoot() / "not-a-profile");
  // Stores lying about where no profile is are not Firefox's.
  createStore(firefoxRoot() / "places.sqlite", schema("firefox-places.sql"), "");
  freezeFixtures();
  ProgressLog log;
  EXPECT_TRUE(PrivacyFolderInfo::getFireFoxInfoList(log.callback()).empty());
  platform::dispatch::drainMain();
  EXPECT_TRUE(log.texts->empty());
}

}  // namespace
