#include "privacy/sqlite_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "privacy_fixture.h"

namespace {

using privacy::SQLiteUtil;
using privacytest::createStore;
using privacytest::execute;
using privacytest::leaveInLog;
namespace fs = std::filesystem;

const SQLiteUtil::ExecResult kOk{{true, ""}};
const SQLiteUtil::ExecResult kError{{false, "Error"}};

class SQLiteUtilTest : public privacytest::PrivacyTest {
 protected:
  void SetUp() override {
    PrivacyTest::SetUp();
    db_ = (home() / "store.db").string();
    createStore(db_,
                "create table urls(id integer primary key, url text, title text);"
                "create table visits(id integer primary key, url integer, visit_time integer);",
                "insert into urls values (7, 'https://a.example/', null);"
                "insert into visits values (1, 7, 100), (2, 7, 200);");
  }

  SQLiteUtil& sql = SQLiteUtil::shareInstance();
  std::string db_;
};

TEST_F(SQLiteUtilTest, QueryRowsAreTextKeyedByColumnAndJoinsKeepBothIds) {
  freezeFixtures();
  ASSERT_TRUE(sql.openDB(db_, SQLiteUtil::OpenMode::ReadOnly));
  EXPECT_TRUE(sql.queryDBData("").empty());
  auto rows = sql.queryDBData("select * from visits inner join urls on visits.url = urls.id order by visits.id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("id"), "7");  // the later table's column holds the bare name
  EXPECT_EQ(rows[0].at("visits.id"), "1");
  EXPECT_EQ(rows[1].at("visits.id"), "2");
  EXPECT_EQ(rows[0].at("urls.id"), "7");
  EXPECT_EQ(rows[0].at("url"), "https://a.example/");
  EXPECT_EQ(rows[0].at("title"), "");  // NULL
  EXPECT_EQ(rows[0].at("visit_time"), "100");
  EXPECT_FALSE(rows[0].contains("visits.visit_time"));  // only shared names are qualified

  // Only the first of two statements runs.
  EXPECT_EQ(sql.queryDBData("select 1 as a; select 2 as a;").size(), 1u);
  EXPECT_TRUE(sql.closeDB(db_));
}

TEST_F(SQLiteUtilTest, TextIsUtf8UpToTheFirstZeroByte) {
  execute(db_, "create table t(v); insert into t values (cast(x'41C3A9FF42004344' as text));");
  freezeFixtures();
  ASSERT_TRUE(sql.openDB(db_, SQLiteUtil::OpenMode::ReadOnly));
  auto rows = sql.queryDBData("select v from t");
  sql.closeDB(db_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("v"), "A\xC3\xA9\xEF\xBF\xBD" "B");
}

TEST_F(SQLiteUtilTest, OpeningNeverCreatesAStore) {
  freezeFixtures();
  for (const std::string& path : {(home() / "missing.db").string(), (home() / "no/folder/x.db").string(),
                                 std::string("relative.db"), std::string()}) {
    for (auto mode : {SQLiteUtil::OpenMode::ReadOnly, SQLiteUtil::OpenMode::ReadWrite}) {
      EXPECT_FALSE(sql.openDB(path, mode)) << path;
      // A failed open leaves no session: nothing runs, nothing is closed.
      EXPECT_EQ(sql.execSQL("select 1"), kError);
      EXPECT_EQ(sql.query("select 1").status, SQLiteUtil::QueryStatus::StoreUnreadable);
      EXPECT_FALSE(sql.closeDB(path));
    }
  }
  EXPECT_FALSE(fs::exists("relative.db"));
}

TEST_F(SQLiteUtilTest, ExecRunsStatementsAndBindsValuesAsValues) {
  ASSERT_TRUE(sql.openDB(db_));
  EXPECT_EQ(sql.execSQL(""), kOk);
  EXPECT_EQ(sql.execSQL("delete from no_such_table"), kError);
  EXPECT_EQ(sql.execSQL("insert into urls(id, url) values (8, 'x'); insert into urls(id, url) values (9, 'y')"), kOk);
  // A value full of SQL stays a value.
  const std::string hostile = "a', 'b'); drop table visits; --,%";
  EXPECT_EQ(sql.execSQL("insert into urls(id, url) values (?, ?)", {int64_t{10}, hostile}), kOk);
  auto result = sql.query("select id from urls where url = ?", {hostile});
  EXPECT_EQ(result.status, SQLiteUtil::QueryStatus::Done);
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0].at("id"), "10");
  EXPECT_EQ(sql.execSQL("delete from urls where id = ?", {std::string("10")}), kOk);  // text meets an integer column
  EXPECT_EQ(sql.queryDBData("select count(*) as n from urls")[0].at("n"), "3");
  EXPECT_EQ(sql.queryDBData("select count(*) as n from visits")[0].at("n"), "2");
  EXPECT_TRUE(sql.closeDB(db_, /*queryOrExec=*/false));
  // Closed: nothing runs until the next open.
  EXPECT_EQ(sql.execSQL("delete from urls"), kError);
}

TEST_F(SQLiteUtilTest, QueryTellsTheEndOfTheRowsApartFromErrors) {
  const auto locked = (home() / "locked.db").string();
  createStore(locked, "create table t(x);", "insert into t values (1);");
  const auto damaged = (home() / "damaged.db").string();
  std::ofstream(damaged) << std::string(4096, 'x');
  const auto empty = (home() / "empty.db").string();
  std::ofstream(empty).flush();

  // Another connection holds the store the way a running browser does.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(locked.c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle browser(raw);
  ASSERT_EQ(sqlite3_exec(browser.get(), "begin exclusive; insert into t values (2);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The browser's own journal comes and goes with its transaction.
  freezeFixtures([](const fs::path& p) { return p.string().ends_with("-journal"); });

  struct Case {
    std::string path, sql;
    SQLiteUtil::QueryStatus status;
    size_t rows;
  };
  const Case cases[] = {
      {db_, "select * from visits", SQLiteUtil::QueryStatus::Done, 2},
      {db_, "select * from visits where id > 5", SQLiteUtil::QueryStatus::Done, 0},
      {db_, "select * from no_such_table", SQLiteUtil::QueryStatus::StatementFailed, 0},
      {empty, "select * from t", SQLiteUtil::QueryStatus::StatementFailed, 0},
      {locked, "select * from t", SQLiteUtil::QueryStatus::StoreUnreadable, 0},
      {damaged, "select * from t", SQLiteUtil::QueryStatus::StoreUnreadable, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sql.openDB(c.path, SQLiteUtil::OpenMode::ReadOnly)) << c.path;
    auto result = sql.query(c.sql);
    EXPECT_EQ(result.status, c.status) << c.path << ": " << c.sql;
    EXPECT_EQ(result.rows.size(), c.rows) << c.path << ": " << c.sql;
    EXPECT_TRUE(sql.closeDB(c.path));
  }
  sqlite3_exec(browser.get(), "rollback;", nullptr, nullptr, nullptr);
}

TEST_F(SQLiteUtilTest, ReadOnlyOpenOfAWalStoreLeavesNoFilesBehind) {
  const auto wal = home() / "places.sqlite";
  createStore(wal, "create table t(x);", "insert into t values (1), (2);", /*wal=*/true);
  ASSERT_FALSE(fs::exists(wal.string() + "-wal"));
  freezeFixtures();
  ASSERT_TRUE(sql.openDB(wal.string(), SQLiteUtil::OpenMode::ReadOnly));
  auto result = sql.query("select * from t");
  EXPECT_TRUE(sql.closeDB(wal.string()));
  EXPECT_EQ(result.status, SQLiteUtil::QueryStatus::Done);
  EXPECT_EQ(result.rows.size(), 2u);
}

TEST_F(SQLiteUtilTest, ReadOnlyOpenSeesWhatARunningBrowserKeepsInItsLog) {
  const auto wal = home() / "places.sqlite";
  createStore(wal, "create table t(x);", "", /*wal=*/true);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(wal.c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle browser(raw);
  ASSERT_EQ(sqlite3_exec(browser.get(), "pragma wal_autocheckpoint=0; insert into t values (1), (2), (3);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(fs::file_size(wal.string() + "-wal") > 0);
  // The shared-memory index is the browser's and the reader's meeting point, not data.
  freezeFixtures([](const fs::path& p) { return p.string().ends_with("-shm"); });

  ASSERT_TRUE(sql.openDB(wal.string(), SQLiteUtil::OpenMode::ReadOnly));
  auto result = sql.query("select * from t");
  EXPECT_TRUE(sql.closeDB(wal.string()));
  EXPECT_EQ(result.status, SQLiteUtil::QueryStatus::Done);
  EXPECT_EQ(result.rows.size(), 3u);
  expectFixturesUnchanged();  // before the browser's own close checkpoints its log
}

// Points the temporary folder at one of the test's own while it lives.
class ScopedTemporaryFolder {
 public:
  explicit ScopedTemporaryFolder(const fs::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    fs::create_directories(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTemporaryFolder() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

// How a browser that is not running leaves a WAL store: the reader sees every
// row, and neither the store's folder nor the temporary folder keeps a trace.
TEST_F(SQLiteUtilTest, AWalStoreWithoutItsIndexIsReadWithoutTouchingItsFolder) {
  struct Case {
    const char* name;
    bool framesInLog;  // a row lives only in the log
  };
  for (const Case& c : {Case{"empty log", false}, Case{"log with frames", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = home() / (c.framesInLog ? "frames" : "empty");
    const fs::path store = folder / "places.sqlite";
    createStore(store, "create table t(x);", "insert into t values (1), (2);", /*wal=*/true);
    if (c.framesInLog)
      leaveInLog(store, "insert into t values (3);");
    else
      privacytest::leaveEmptyLog(store);
    ASSERT_FALSE(fs::exists(store.string() + "-shm"));
    const fs::path temporary = system_.dir().path() / "tmp";
    ScopedTemporaryFolder useTemporary(temporary);
    freezeFixtures();

    ASSERT_TRUE(sql.openDB(store.string(), SQLiteUtil::OpenMode::ReadOnly));
    // A copy is made only when the log holds pages.
    EXPECT_EQ(fs::is_empty(temporary), !c.framesInLog);
    auto result = sql.query("select x from t order by x");
    EXPECT_TRUE(sql.closeDB(store.string()));
    EXPECT_EQ(result.status, SQLiteUtil::QueryStatus::Done);
    EXPECT_EQ(result.rows.size(), c.framesInLog ? 3u : 2u);
    EXPECT_TRUE(fs::is_empty(temporary));
    expectFixturesUnchanged();
  }
}

// A log that cannot be copied (a link) makes the store unreadable, and
// nothing is followed or left behind.
TEST_F(SQLiteUtilTest, ALogThatIsALinkIsNotFollowed) {
  const fs::path store = home() / "places.sqlite";
  createStore(store, "create table t(x);", "insert into t values (1);", /*wal=*/true);
  leaveInLog(store, "insert into t values (2);");
  fs::rename(store.string() + "-wal", home() / "elsewhere-wal");
  fs::create_symlink(home() / "elsewhere-wal", store.string() + "-wal");
  const fs::path temporary = system_.dir().path() / "tmp";
  ScopedTemporaryFolder useTemporary(temporary);
  freezeFixtures();
  EXPECT_FALSE(sql.openDB(store.string(), SQLiteUtil::OpenMode::ReadOnly));
  EXPECT_TRUE(fs::is_empty(temporary));
}

TEST_F(SQLiteUtilTest, ReopeningReplacesTheStoreAndASessionKeepsOtherThreadsOut) {
  const auto other = (home() / "other.db").string();
  createStore(other, "create table o(x);", "insert into o values (1);");
  ASSERT_TRUE(sql.openDB(db_));
  ASSERT_TRUE(sql.openDB(other));  // the first handle is closed, not leaked
  EXPECT_EQ(sql.queryDBData("select * from o").size(), 1u);
  EXPECT_TRUE(sql.queryDBData("select * from visits").empty());

  std::atomic<bool> tried{false};
  std::atomic<bool> opened{false};
  bool keptOut = false;
  std::thread cleaner([&] {
    // Not this thread's session: nothing runs on it.
    keptOut = sql.execSQL("select 1") == kError && !sql.closeDB(other);
    tried = true;
    opened = sql.openDB(db_);
    sql.closeDB(db_);
  });
  // Give the other thread time to try; it must wait for the close below.
  while (!tried) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(opened);
  EXPECT_EQ(sql.queryDBData("select * from o").size(), 1u);  // still this thread's store
  EXPECT_TRUE(sql.closeDB(other));
  cleaner.join();
  EXPECT_TRUE(keptOut);
  EXPECT_TRUE(opened);
}

}  // namespace
