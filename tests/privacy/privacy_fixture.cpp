/*
 * Builds fake browser profiles under a test's home folder, reads the stores back, and checks that
 * reading left them alone or that cleaning removed the right rows. A test first gets a layout, an
 * empty catalogue and known resource paths from the set-up. It then builds stores from table
 * layouts kept in the source tree, and publishes or scans them into the catalogue. Only then can
 * entries be checked, because checking looks up nodes in the published tree. Row ids, sizes and
 * names in the builders are relied on by the tests, so changing one means changing the
 * expectations too. Tear-down runs the queued main-thread work before it undoes any of this.
 */
#include "privacy_fixture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "platform/media/md5.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"
#include "platform/services/cookie_store.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/sqlite_handle.h"
#include "privacy_probes.h"

namespace privacytest {

// Reads the layout line by line and drops whole lines only, so a skipped sqlite_ statement has to
// fit on one line. A missing file and an empty one both end in the exception, since either leaves
// the text empty.
std::string schema(std::string_view file) {
  const fs::path path = fs::path(SWEEPORA_SOURCE_DIR) / "tests/fixtures/browser-schemas" / std::string(file);
  std::ifstream in(path);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // SQLite makes its own tables (sqlite_sequence) as the layout needs them.
    if (line.starts_with("CREATE TABLE sqlite_")) continue;
    out += line + "\n";
  }
  // Thrown, not merely reported: a test must not go on with stores that
  // were never built. The test framework reports it as the test's failure.
  if (out.empty()) throw MissingFixture("no browser table layout at " + path.string());
  return out;
}

// Opens or creates the database, making its parent folder first. A failure is recorded against the
// test but returns only from this function, so the caller carries on. SQLite stops at the first
// failing statement.
void execute(const fs::path& path, const std::string& sql) {
  fs::create_directories(path.parent_path());
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open(path.c_str(), &raw);
  // The handle takes ownership before the result is checked, because SQLite usually hands back a
  // connection even when opening fails, and that has to be closed too.
  privacy::SqliteHandle db(raw);
  ASSERT_EQ(rc, SQLITE_OK) << path;
  char* error = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << path << ": " << (error ? error : "?");
    // SQLite allocates the message itself, so it must be released with its own function.
    sqlite3_free(error);
  }
}

// The journal mode comes before BEGIN because SQLite cannot switch to WAL inside a transaction. If
// a row fails, COMMIT is not reached and closing the connection rolls everything back, leaving a
// store without tables.
void createStore(const fs::path& path, const std::string& layout, const std::string& rows, bool wal) {
  // One transaction, no syncing: fixtures need not survive a power cut.
  execute(path, std::string(wal ? "PRAGMA journal_mode=WAL;" : "") + "PRAGMA synchronous=OFF; BEGIN;" + layout + rows +
                    "COMMIT;");
}

// Leaves a log of zero bytes and no shared-memory file beside the store. Opening the stream
// truncates, so changes still waiting in an existing log are lost.
void leaveEmptyLog(const fs::path& store) {
  std::ofstream(store.string() + "-wal", std::ios::binary).flush();
  fs::remove(store.string() + "-shm");
}

// Leaves the changes of `sql` in the write-ahead log and not in the main file, as if the browser
// were still running or had crashed. The store must already be in WAL mode, as createStore makes
// it when `wal` is true.
void leaveInLog(const fs::path& store, const std::string& sql) {
  const std::string wal = store.string() + "-wal";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle db(raw);
  // With automatic checkpoints off, SQLite does not move the committed pages into the store while
  // this connection is open, however many there are.
  ASSERT_EQ(sqlite3_exec(db.get(), ("pragma wal_autocheckpoint=0;" + sql).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_GT(fs::file_size(wal), 0u);
  // The last close would fold the log into the store: keep both as they are now.
  fs::copy_file(store, store.string() + ".kept");
  fs::copy_file(wal, wal + ".kept");
  // Closing folds the log into the store and deletes it. It has to happen before the renames,
  // which then put the earlier pair back over the result.
  db.reset();
  fs::rename(store.string() + ".kept", store);
  fs::rename(wal + ".kept", wal);
  // The shared-memory index belongs to the closed connection. The next one to open the store
  // rebuilds it from the log.
  fs::remove(store.string() + "-shm");
}

// Maps paths to a short description of their state, so two snapshots can be compared entry by
// entry. Times and permissions are not recorded. `skip` leaves out the entry it is asked about but
// does not stop the walk below it, so it must also match the contents of a skipped folder.
TreeSnapshot snapshot(const fs::path& root, const std::function<bool(const fs::path&)>& skip) {
  TreeSnapshot out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (skip && skip(entry.path())) continue;
    const std::string relative = fs::relative(entry.path(), root).string();
    // Links are tested first because the directory and regular-file tests follow them. The
    // recorded state is the link's target text, not the content behind it.
    if (entry.is_symlink()) {
      out[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      // The trailing slash gives a folder another key than a file of the same name, so replacing
      // one with the other shows as a removal and an addition.
      out[relative + "/"] = "";
    } else if (!entry.is_regular_file()) {
      out[relative] = "a pipe, socket or device";  // never opened: it may never answer
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      out[relative] = std::to_string(bytes.str().size()) + " bytes, md5 " + platform::md5Hex(bytes.str());
    }
  }
  return out;
}

// The callback captures the pointer to the list and not the log object, so texts that arrive later
// land in the same list the test reads. It also checks that reports come on the main thread with a
// byte count of 0.
privacy::PrivacyService::Progress ProgressLog::callback() const {
  return [texts = texts](const std::string& text, int64_t bytes) {
    EXPECT_TRUE(platform::dispatch::isMainThread());
    EXPECT_EQ(bytes, 0);
    texts->push_back(text);
  };
}

// Gives null for a kind that is not in the tree, which expectFiledAsTable takes as a kind without
// traces.
model::FolderInfoPtr node(const privacy::PrivacyService::PrivacyTree& tree, privacy::PrivacyService::BowserList kind) {
  auto it = tree.find(kind);
  return it == tree.end() ? nullptr : it->second;
}

std::vector<std::string> names(const std::vector<model::FolderInfoPtr>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n->name);
  return out;
}

// Collects the database keys in tree order. These are the same strings that checkEntry accepts,
// such as "40" for a Firefox cookie.
std::vector<std::string> keys(const std::vector<model::FolderInfoPtr>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n->dbNumber);
  return out;
}

void expectBundleImages(const privacy::PrivacyService::PrivacyTree& tree) {
  for (const auto& [kind, n] : tree) {
    EXPECT_TRUE(fs::is_regular_file(n->icon.filePath)) << n->name << ": " << n->icon.filePath;
    for (const auto& entry : n->children)
      EXPECT_TRUE(fs::is_regular_file(entry->icon.filePath)) << entry->name << ": " << entry->icon.filePath;
  }
}

// Works out the progress texts expected when all stores exist: first the store path of each
// distinct query, then each distinct file text, both in table order. Rows (A, q1), (A, q1), (A,
// q2) and a file row labelled L give A, A, L.
std::vector<std::string> reportsWhenAllThere(const std::vector<privacy::reader::KindRead>& table) {
  std::vector<std::string> statements, files, seen;
  for (const auto& row : table) {
    const std::string path = row.store ? row.store() : std::string();
    if (!row.query.empty()) {
      // The key joins path and query, so kinds that share one statement count once, while two
      // different queries on the same store are reported separately.
      const std::string key = path + "\n" + row.query;
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      statements.push_back(path);
    } else if (row.file) {
      const std::string text = row.label.empty() ? path : row.label;
      if (std::find(files.begin(), files.end(), text) == files.end()) files.push_back(text);
    }
  }
  statements.insert(statements.end(), files.begin(), files.end());
  return statements;
}

// Checks that nodes are numbered from 0 in table order, with absent kinds using up no number. If
// the second of three kinds has no node, the other two must have findex 0 and 1.
void expectFiledAsTable(const privacy::PrivacyService::PrivacyTree& tree,
                        const std::vector<privacy::reader::KindRead>& table) {
  int64_t findex = 0;
  size_t filed = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const auto kind = table[i].kind;
    // A repeated kind would find the same node twice, which would upset both the numbering and the
    // final count.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(table[j].kind, kind) << "a kind listed twice";
    const auto n = node(tree, kind);
    if (!n) continue;
    ++filed;
    EXPECT_EQ(n->findex, findex++) << n->name;
    EXPECT_EQ(n->name, privacy::PrivacyService::rawValue(kind));
  }
  EXPECT_EQ(filed, tree.size()) << "a node of a kind the table does not list";
}

double seconds(platform::Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

// Tests start on the Linux layout. One that needs another calls useLayout before building stores,
// because the profile paths follow the current layout.
void PrivacyTest::SetUp() {
  env_.unset("XDG_CONFIG_HOME");  // the browsers' folders are below the fake home
  platform::dispatch::drainMain();  // this thread is the main one
  platform::Bundle::setMainResourcePathForTesting((fs::path(SWEEPORA_SOURCE_DIR) / "resources").string());
  useLayout(platform::BrowserLayout::Linux);
}

// The queue is drained and the fixtures are compared while the test's layout and paths still hold;
// the global overrides are undone afterwards. The comparison is skipped if the test has already
// made it itself.
void PrivacyTest::TearDown() {
  platform::dispatch::drainMain();  // no report outlives the test
  if (frozen_) expectFixturesUnchanged();
  platform::setBrowserLayoutForTesting(std::nullopt);
  privacy::PrivacyService::resetStorePathsForTesting();
  platform::Bundle::setMainResourcePathForTesting("");
}

// Keeps the fixture's own layout, the platform's override and the service's store paths in step.
// Stores already built are not moved, so switching later leaves them at the old layout's paths.
void PrivacyTest::useLayout(platform::BrowserLayout layout) {
  layout_ = layout;
  platform::setBrowserLayoutForTesting(layout);
  privacy::PrivacyService::resetStorePathsForTesting();
}

// Compares in both directions: the first loop finds removed and changed paths, the second finds
// new ones. Clearing the flag first keeps TearDown from reporting the same differences again.
void PrivacyTest::expectFixturesUnchanged() {
  frozen_ = false;
  const TreeSnapshot after = snapshot(home(), skip_);
  for (const auto& [path, state] : before_) {
    auto now = after.find(path);
    if (now == after.end())
      ADD_FAILURE() << "reading removed " << path;
    else if (now->second != state)
      ADD_FAILURE() << "reading changed " << path << ": " << state << " -> " << now->second;
  }
  for (const auto& [path, state] : after)
    if (!before_.contains(path)) ADD_FAILURE() << "reading left a new " << path;
}

// Call this after the last fixture is written and before the first read, since later writes by the
// test itself would be reported as changes. The filter is kept so that both snapshots leave out
// the same paths.
void PrivacyTest::freezeFixtures(std::function<bool(const fs::path&)> skip) {
  skip_ = std::move(skip);
  before_ = snapshot(home(), skip_);
  frozen_ = true;
}

fs::path PrivacyTest::chromeProfile() const {
  return layout_ == platform::BrowserLayout::Linux ? home() / ".config/google-chrome/Default"
                                                   : home() / "Library/Application Support/Google/Chrome/Default";
}

fs::path PrivacyTest::firefoxRoot() const {
  return layout_ == platform::BrowserLayout::Linux ? home() / ".mozilla/firefox"
                                                   : home() / "Library/Application Support/Firefox";
}

fs::path PrivacyTest::safariFolder() const { return home() / "Library/Safari"; }

// Returns the first column of each row as text, so a count comes back as "3" and NULL looks the
// same as an empty string. Only the first statement in `sql` is run. Opening read-only makes a
// missing store a failure instead of creating an empty one.
std::vector<std::string> column(const fs::path& store, const std::string& sql) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(store.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  privacy::SqliteHandle db(raw);
  std::vector<std::string> out;
  if (rc != SQLITE_OK) {
    ADD_FAILURE() << store << " does not open";
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << store << ": " << sqlite3_errmsg(db.get());
    return out;
  }
  // Declared after the connection and so destroyed before it: the statement has to be finalized
  // before the database closes.
  privacy::SqliteStatement statement(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  return out;
}

// SQLite answers with the single row "ok" for a sound store. Anything but exactly one row,
// including a store that does not open, becomes "no answer", so comparing with "ok" fails in each
// of these cases.
std::string integrity(const fs::path& store) {
  const auto answer = column(store, "PRAGMA integrity_check;");
  return answer.size() == 1 ? answer.front() : "no answer";
}

// LevelDB locks the folder for as long as the returned object lives, which lets a test play the
// running browser by holding on to it. It must be released before keysOf opens the same folder. On
// failure the result is null and the test is marked failed.
std::unique_ptr<leveldb::DB> openLevelDB(const fs::path& folder, bool create) {
  leveldb::Options options;
  options.create_if_missing = create;
  leveldb::DB* db = nullptr;
  const auto status = leveldb::DB::Open(options, folder.string(), &db);
  EXPECT_TRUE(status.ok()) << status.ToString();
  return std::unique_ptr<leveldb::DB>(db);
}

// Keys come in LevelDB's byte order and not in the order they were put, so expected lists have to
// be sorted that way.
std::vector<std::string> keysOf(const fs::path& folder) {
  std::vector<std::string> out;
  auto db = openLevelDB(folder, /*create=*/false);
  if (!db) return out;
  // The iterator is declared after the database because LevelDB requires iterators to be deleted
  // before it closes.
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) out.push_back(it->key().ToString());
  return out;
}

namespace {

// Microseconds since 1601 of 2022-06-18 04:26:40 UTC, Chrome's time base.
constexpr int64_t kChromeNoon = 13300000000000000;

// The values are positional, so their number and order must match the columns in the layout file.
// Id 3 gives 'guid3' and a start time of 13300000000000003, which keeps downloads distinct and
// ordered by id. The path is pasted in unescaped and must not contain a single quote.
std::string chromeDownload(int id, const fs::path& target) {
  return "insert into downloads values (" + std::to_string(id) + ", 'guid" + std::to_string(id) + "', '" +
         target.string() + "', '" + target.string() + "', " + std::to_string(kChromeNoon + id) +
         ", 0, 0, 1, 0, 0, x'', 0, 0, 0, 0, '', '', '', '', '', '', '', '', '', '', '', '', '');";
}

// Also positional. Cookies made here differ only in their host, so the host is what tells one from
// another.
std::string chromeCookie(const std::string& host) {
  return "insert into cookies values (" + std::to_string(kChromeNoon) + ", '" + host +
         "', '', 'sid', 'SECRET', x'00', '/', 0, 1, 1, 0, 1, 1, 1, 0, 2, 443, 0, 0, 0);";
}

// Writes exactly `bytes` characters, replacing an existing file, so tests can rely on the size.
void writeFile(const fs::path& path, size_t bytes, char fill = 'x') {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
}

platform::Date at(double secondsSince1970) {
  return platform::Date(
      std::chrono::duration_cast<platform::Date::duration>(std::chrono::duration<double>(secondsSince1970)));
}

}  // namespace

// The catalogue is installed anew each time. Some tests run TearDown and SetUp again between the
// cases of a table, so both must work repeatedly within one test.
void CleanerTest::SetUp() {
  PrivacyTest::SetUp();
  model::AppModuleService::setAppModulesForTesting(privacyCatalogue());
}

void CleanerTest::TearDown() {
  // Queued tree steps may still touch the catalogue, so they run before it is reset.
  platform::dispatch::drainMain();
  model::AppModuleService::resetForTesting();
  PrivacyTest::TearDown();
}

// Downloads 1 and 3 have files on disk, while download 2 points to one that is gone. Page 1 has
// two visits, page 3 has one, and page 2 has none but carries the search term "cats". Removing
// visit 12 therefore takes away the last visit of page 3, to which "dogs" belongs.
void CleanerTest::buildChrome() {
  const fs::path downloads = home() / "Downloads";
  writeFile(downloads / "chrome one.bin", 1000);
  writeFile(downloads / "chrome two.bin", 2000);
  createStore(chromeProfile() / "History", schema("chrome-history.sql"),
              "insert into urls(id, url, title, last_visit_time) values (1, 'https://a.example/', 'A', 0),"
              " (2, 'https://search.example/?q=cats', 'cats - Search', 0), (3, 'https://b.example/', 'B', 0);"
              "insert into visits(id, url, visit_time) values (10, 1, 13300000000000000),"
              " (11, 1, 13300000001000000), (12, 3, 13300000002000000);"
              "insert into keyword_search_terms values (2, 2, 'cats', 'cats'), (2, 3, 'dogs', 'dogs');" +
                  chromeDownload(1, downloads / "chrome one.bin") + chromeDownload(2, downloads / "gone.bin") +
                  chromeDownload(3, downloads / "chrome two.bin"));
  createStore(chromeProfile() / "Cookies", schema("chrome-cookies.sql"),
              chromeCookie("a.example") + chromeCookie("b.example") + chromeCookie("c.example"));
  // Two logins share one site and differ in user name, one of which contains a comma, so neither
  // the site nor a comma-separated text is enough to identify them.
  createStore(chromeProfile() / "Login Data", schema("chrome-login_data.sql"),
              "insert into logins(origin_url, signon_realm, username_value, password_value, date_created,"
              " blacklisted_by_user, scheme) values"
              " ('https://a.example/login', 'https://a.example/', 'ann', 'hunter2', 0, 0, 0),"
              " ('https://a.example/login', 'https://a.example/', 'o,brien', 'hunter3', 0, 0, 0);");
  // Autofill dates count seconds since 1970. 1655526400 is the same moment as kChromeNoon:
  // 13300000000 seconds since 1601 less the 11644473600 between 1601 and 1970. The second row
  // covers a date of 0.
  createStore(chromeProfile() / "Web Data", schema("chrome-web_data.sql"),
              "insert into autofill(name, value, value_lower, date_created) values"
              " ('email', 'a,b@example.com', 'a,b@example.com', 1655526400), ('city', 'Paris', 'paris', 0);");
  const fs::path storage = chromeProfile() / "Local Storage";
  writeFile(storage / "https_a.example_0.localstorage", 300);
  writeFile(storage / "https_a.example_0.localstorage-journal", 10);
  writeFile(storage / "https_b.example_0.localstorage", 200);
  writeFile(storage / "leveldb/000003.log", 50);
  writeFile(storage / "leveldb/CURRENT", 16);
  fs::create_symlink(downloads / "chrome two.bin", storage / "leveldb/LINK");  // neither followed nor counted
}

void CleanerTest::buildFirefox() {
  const fs::path profile = firefoxProfile();
  // The folder has to exist before profiles.ini is written, because an output stream does not
  // create folders.
  fs::create_directories(profile);
  std::ofstream(firefoxRoot() / "profiles.ini") << "[Install4F96D1932A9F858E]\nDefault=abc.default-release\n\n"
                                                   "[Profile0]\nName=default-release\nIsRelative=1\n"
                                                   "Path=abc.default-release\n";
  const fs::path one = home() / "Downloads/firefox one.bin";
  writeFile(one, 700);
  const std::string oneURL = platform::Url::fileURLWithPath(one.string()).absoluteString();
  // Place 1 has visits 100 and 101 and download 20, whose state is annotation 21 on the same
  // place. Place 2 has visit 102, an annotation that is no download (22), and download 23 without
  // a state or a file. Place 3 has no visit, only keyword 30. foreign_count is not set here; tests
  // that depend on it set it themselves.
  createStore(profile / "places.sqlite", schema("firefox-places.sql"),
              "insert into moz_places(id, url, title, last_visit_date) values"
              " (1, 'https://a.example/', 'A', 95000000), (2, 'https://b.example/', 'B', null),"
              " (3, 'https://kw.example/search', 'K', 11100000);"
              "insert into moz_historyvisits(id, place_id, visit_date) values (100, 1, 90000000),"
              " (101, 1, 95000000), (102, 2, 96000000);"
              "insert into moz_anno_attributes values (1, 'downloads/destinationFileURI'),"
              " (2, 'downloads/metaData'), (3, 'bookmarkProperties/description');"
              "insert into moz_annos(id, place_id, anno_attribute_id, content, dateAdded) values"
              " (20, 1, 1, '" +
                  oneURL +
                  "', 90000000), (21, 1, 2, '{\"state\":1}', 90000000),"
                  " (22, 2, 3, 'a bookmark note', 90000000), (23, 2, 1, 'file:///nowhere/gone.bin', 80000000);"
                  "insert into moz_keywords(id, keyword, place_id) values (30, 'kw', 3), (31, 'b', 2);",
              /*wal=*/true);
  createStore(profile / "cookies.sqlite", schema("firefox-cookies.sql"),
              "insert into moz_cookies(id, name, value, host, path, creationTime) values"
              " (40, 'sid', 'SECRET', 'a.example', '/', 90000000), (41, 'sid', 'SECRET', 'b.example', '/', 0);");
  createStore(profile / "formhistory.sqlite",
              "CREATE TABLE moz_formhistory (id INTEGER PRIMARY KEY, fieldname TEXT NOT NULL, value TEXT NOT NULL,"
              " timesUsed INTEGER, firstUsed INTEGER, lastUsed INTEGER, guid TEXT);",
              "insert into moz_formhistory values (17, 'email', 'me@example.com', 1, 10000000, 10000000, 'g1'),"
              " (18, 'city', 'Paris', 1, 10000000, 10000000, 'g2');");
  // The middle login has no id and is not expected among the listed entries: once login 1 is
  // cleaned, only key 3 remains. Login 3 lacks a host name and a user name.
  std::ofstream(profile / "logins.json")
      << R"({"nextId":4,"logins":[)"
         R"({"id":1,"hostname":"https://a.example","formSubmitURL":"https://a.example/login",)"
         R"("encryptedUsername":"ENC-USER","encryptedPassword":"ENC-PASS","timeCreated":90000},)"
         R"({"hostname":"https://no-id.example"},)"
         R"({"id":3,"formSubmitURL":"https://c.example/","encryptedPassword":"ENC-PASS"}],"version":3})";
  // Set explicitly so that the file's mode does not depend on the umask of the test run.
  fs::permissions(profile / "logins.json", fs::perms::owner_read | fs::perms::owner_write);
  writeFile(profile / "storage/default/https+++a.example/ls/data.sqlite", 1000);
  writeFile(profile / "storage/default/https+++b.example/ls/data.sqlite", 400);
}

// Needs useLayout with the macOS layout beforehand. The assertion stops only this builder, so
// without that layout nothing of Safari is created and the test goes on.
void CleanerTest::buildSafari() {
  namespace plist = platform::plist;
  ASSERT_EQ(platform::browserProfileFolders().safari, safariFolder().string() + "/") << "Safari needs the macOS layout";
  const fs::path safari = safariFolder();
  createStore(safari / "History.db",
              "CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE,"
              " domain_expansion TEXT NULL, visit_count INTEGER NOT NULL DEFAULT 0);"
              "CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT, history_item INTEGER NOT NULL,"
              " visit_time REAL NOT NULL, title TEXT NULL);",
              "insert into history_items(id, url) values (1, 'https://a.example/'), (2, 'https://b.example/');"
              "insert into history_visits(id, history_item, visit_time) values (5, 1, 0.0), (6, 1, 600000000.0),"
              " (7, 2, 600000001.0);");
  const fs::path storage = safari / "LocalStorage";
  writeFile(storage / "https_a.example_0.localstorage", 400);
  writeFile(storage / "https_a.example_0.localstorage-shm", 20);
  writeFile(storage / "https_b.example_0.localstorage", 100);
  writeFile(storage / "https_b.example_0.localstorage-shm", 20);
  writeFile(storage / "https_b.example_0.localstorage-wal", 30);
  // The tracker's origins are the storage file names without their extension, and its paths point
  // at the files written above. Renaming a file means changing its row too.
  createStore(
      storage / "StorageTracker.db", "CREATE TABLE Origins (origin TEXT UNIQUE ON CONFLICT REPLACE, path TEXT);",
      "insert into Origins values ('https_a.example_0', '" + (storage / "https_a.example_0.localstorage").string() +
          "'), ('https_b.example_0', '" + (storage / "https_b.example_0.localstorage").string() + "');");

  writeFile(home() / "Downloads/safari one.bin", 900);
  writeFile(home() / "Downloads/safari ten.bin", 90);
  // ID-1 is a prefix of ID-10, so matching identifiers by their beginning would hit both
  // downloads. The third entry names a file that does not exist.
  plist::Array history{
      plist::Dictionary{{"DownloadEntryPath", "~/Downloads/safari one.bin"}, {"DownloadEntryIdentifier", "ID-1"}},
      plist::Dictionary{{"DownloadEntryPath", "~/Downloads/safari ten.bin"}, {"DownloadEntryIdentifier", "ID-10"}},
      plist::Dictionary{{"DownloadEntryPath", "~/Downloads/gone.bin"}, {"DownloadEntryIdentifier", "ID-3"}},
  };
  ASSERT_TRUE(plist::writeFile((safari / "Downloads.plist").string(),
                               plist::Dictionary{{"DownloadHistory", history}, {"Version", 1}}, plist::Format::Binary));

  auto store = platform::CookieStore::sharedCookieStorage("Cookies");
  // The first cookie has an expiry date and the other two have none. "sid" occurs on two domains
  // and "pref,x" contains a comma, so the name alone does not identify a cookie.
  ASSERT_TRUE(store.setCookie(
      {.name = "sid", .value = "SECRET", .domain = ".a.example", .path = "/", .expiresDate = at(1700000000)}));
  ASSERT_TRUE(store.setCookie({.name = "pref,x", .value = "SECRET", .domain = "b.example", .path = "/p"}));
  ASSERT_TRUE(store.setCookie({.name = "sid", .value = "SECRET", .domain = "c.example", .path = "/"}));
}

// Reads one browser's stores directly, without the scan's queue, and replaces its tree in the
// catalogue. The tree shows the stores as they are at this call, so build and alter them first.
void CleanerTest::publish(size_t ci) {
  using privacy::PrivacyFolderInfo;
  if (ci == kChrome) privacy::PrivacyService::updateModule(PrivacyFolderInfo::getChromeInfoList({}), "chrome");
  if (ci == kFirefox) privacy::PrivacyService::updateModule(PrivacyFolderInfo::getFireFoxInfoList({}), "firefox");
  if (ci == kSafari) privacy::PrivacyService::updateModule(PrivacyFolderInfo::getSafariInfoList({}), "safari");
}

// Refers into the current catalogue. Take it again after the catalogue has been replaced by
// another SetUp.
model::Category& CleanerTest::category(size_t ci) {
  return (*model::AppModuleService::appModules()[privacy::PrivacyService::moduleIndex].categories)[ci];
}

// Drains the main queue because the scan publishes its trees there; counting earlier would read
// the old ones. The browser is part of the key, since Chrome and Firefox share kind names. A kind
// without entries is counted as 0, which differs from a kind with no node. Safari is left out.
CleanerTest::Counts CleanerTest::scan() {
  privacy::PrivacyService::scan({}, {}, {});
  platform::dispatch::drainMain();
  Counts counts;
  for (size_t ci : {kChrome, kFirefox})
    for (const auto& node : category(ci).files) counts[{ci, node->name}] = node->children.size();
  return counts;
}

model::FolderInfoPtr CleanerTest::kindNode(size_t ci, Kind kind) {
  for (const auto& n : category(ci).files)
    if (n->name == privacy::PrivacyService::rawValue(kind)) return n;
  ADD_FAILURE() << "no node " << privacy::PrivacyService::rawValue(kind);
  // A fresh empty node, not null, lets callers go on dereferencing after the failure has been
  // recorded.
  return model::FolderInfo::make();
}

// Accepts either the database key or the shown name and takes the first entry that matches. When
// none does, it records a failure and returns the number of entries, an index one past the last.
size_t CleanerTest::entryAt(size_t ci, Kind kind, const std::string& keyOrName) {
  const auto& children = kindNode(ci, kind)->children;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]->dbNumber == keyOrName || children[i]->name == keyOrName) return i;
  ADD_FAILURE() << "no entry " << keyOrName << " in " << privacy::PrivacyService::rawValue(kind);
  return children.size();
}

// Addresses the entry by module, browser, kind and position. The kind is given by its findex,
// while the entry is given by its place among the children.
void CleanerTest::checkEntry(size_t ci, Kind kind, const std::string& keyOrName) {
  const auto node = kindNode(ci, kind);
  model::AppModuleService::updateState(model::kChecked, privacy::PrivacyService::moduleIndex, static_cast<int64_t>(ci),
                                       node->findex, static_cast<int64_t>(entryAt(ci, kind, keyOrName)));
}

// Checks a whole kind at once: the child index -1 stands for all its entries. A kind without
// entries passes no child index, so the node itself is addressed.
void CleanerTest::checkKind(size_t ci, Kind kind) {
  const auto node = kindNode(ci, kind);
  std::optional<int64_t> children;
  if (!node->children.empty()) children = -1;
  model::AppModuleService::updateState(model::kChecked, privacy::PrivacyService::moduleIndex, static_cast<int64_t>(ci),
                                       node->findex, children);
}

}  // namespace privacytest
