// Stores as crashes, running browsers and damage leave them. A store whose
// writer was killed mid-write is read as the browser will show it when it
// starts again, and left as it is; every store that gives nothing says in one
// log line which it is and why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "privacy/privacy_folder_info.h"
#include "privacy/sqlite_handle.h"
#include "privacy_fixture.h"
#include "privacy_probes.h"
#include "support/act_as_nobody.h"

namespace {

using privacy::PrivacyFolderInfo;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using namespace privacytest;

// Leaves `store` as a browser killed in the middle of a write leaves it: the
// write's pages partly in the store already, their old content in a hot
// journal beside it.
void leaveHotJournal(const fs::path& store, const std::string& sql) {
  const std::string journal = store.string() + "-journal";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle db(raw);
  // A cache this small makes the write spill its pages into the store before
  // the commit, which a crash then never reaches.
  const std::string write = "pragma journal_mode = delete; pragma cache_size = 1; begin;" + sql +
                            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400)"
                            " insert into urls(url, title, last_visit_time) select 'https://filler.example/' || i, "
                            "hex(randomblob(1000)), 0 from n;";
  ASSERT_EQ(sqlite3_exec(db.get(), write.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
  for (const std::string& file : {store.string(), journal}) fs::copy_file(file, file + ".kept");
  db.reset();  // rolls back, and removes the journal
  for (const std::string& file : {store.string(), journal}) fs::rename(file + ".kept", file);
}

// Another process holding a store as a running browser holds it: SQLite's
// lock bytes, under the same kind of lock.
class ForeignLock {
 public:
  explicit ForeignLock(const fs::path& store) {
    const std::string path = store.string();
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {  // only calls safe after a fork in a threaded process
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = 0x40000000;
      lock.l_len = 512;
      const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      char end = 0;
      [[maybe_unused]] const ssize_t n = ::read(release[0], &end, 1);  // until the test closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 0;
    held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
    ::close(ready[0]);
  }
  ~ForeignLock() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

class UnreadStoreTest : public PrivacyTest {
 protected:
  void SetUp() override {
    PrivacyTest::SetUp();
    // The private copies go here, where the test sees what is left of them.
    env_.set("TMPDIR", temporary().string());
  }

  fs::path history() const { return chromeProfile() / "History"; }
  fs::path temporary() const { return system_.dir().path() / "tmp"; }

  void build() {
    fs::remove_all(home() / ".config");
    fs::remove_all(temporary());
    fs::create_directories(temporary());
    createStore(history(), schema("chrome-history.sql"),
                "insert into urls(id, url, title, last_visit_time) values (1, 'https://a.example/', 'A', 0),"
                " (2, 'https://search.example/?q=cats', 'cats - Search', 0), (3, 'https://b.example/', 'B', 0);"
                "insert into visits(id, url, visit_time) values (10, 1, 13300000000000000),"
                " (11, 1, 13300000001000000), (12, 3, 13300000002000000);"
                "insert into keyword_search_terms values (2, 2, 'cats', 'cats');");
    createStore(chromeProfile() / "Cookies", schema("chrome-cookies.sql"), "");
  }

  // A write the browser never finished: one visit gone, a page and its visit
  // added, and the search term gone.
  void crashMidWrite() {
    leaveHotJournal(
        history(),
        "delete from visits where id = 12; delete from keyword_search_terms;"
        "insert into urls(id, url, title, last_visit_time) values (4, 'https://uncommitted.example/', 'U', 0);"
        "insert into visits(id, url, visit_time) values (13, 4, 13300000003000000);");
    ASSERT_EQ(readInPlace(history()), SQLITE_READONLY_ROLLBACK) << "the journal is not hot";
  }
};

TEST_F(UnreadStoreTest, AStoreLeftWithAHotJournalIsReadAsTheBrowserWillShowIt) {
  build();
  crashMidWrite();
  freezeFixtures();
  const auto tree = PrivacyFolderInfo::getChromeInfoList({});
  const auto visits = node(tree, Kind::Visit);
  ASSERT_NE(visits, nullptr) << "no visit listed";
  EXPECT_EQ(keys(visits->children), (std::vector<std::string>{"10", "11", "12"}));
  ASSERT_NE(node(tree, Kind::KeyWord), nullptr);
  EXPECT_EQ(names(node(tree, Kind::KeyWord)->children), std::vector<std::string>{"cats - Search"});
  // Not a byte written beside the store, and nothing left of the copy.
  expectFixturesUnchanged();
  EXPECT_TRUE(fs::is_empty(temporary()));
}

TEST_F(UnreadStoreTest, EveryStoreThatGivesNothingSaysWhichAndWhy) {
  std::unique_ptr<ForeignLock> browser;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;  // in the store's log line
    bool asNobody = false;
  };
  const Case cases[] = {
      {"damaged", [&] { std::ofstream(history(), std::ios::binary) << std::string(8192, 'x'); },
       "(damaged: file is not a database)"},
      {"truncated after its first page",
       [&] { fs::resize_file(history(), std::stoul(column(history(), "pragma page_size;").at(0))); }, "(truncated: "},
      {"locked by the running browser",
       [&] {
         browser = std::make_unique<ForeignLock>(history());
         ASSERT_TRUE(browser->held());
       },
       "(locked: "},
      {"a hot journal of the running browser's write",
       [&] {
         crashMidWrite();
         browser = std::make_unique<ForeignLock>(history());
         ASSERT_TRUE(browser->held());
       },
       "(locked: "},
      {"a hot journal and no room for a copy",
       [&] {
         crashMidWrite();
         env_.set("TMPDIR", (temporary() / "missing").string());
       },
       "(hot journal, and no private copy could be made: "},
      {"a pipe",
       [&] {
         fs::remove(history());
         ASSERT_EQ(::mkfifo(history().c_str(), 0600), 0);
       },
       "(a pipe)"},
      {"its journal a link", [&] { fs::create_symlink(chromeProfile() / "Cookies", history().string() + "-journal"); },
       "(its journal: a link)"},
      {"not readable by the user", [&] { fs::permissions(history(), fs::perms::none); }, "Permission denied",
       /*asNobody=*/true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    c.make();
    if (HasFatalFailure()) return;
    testing::internal::CaptureStdout();
    PrivacyService::PrivacyTree tree;
    {
      std::optional<testsupport::ActAsNobody> nobody;
      if (c.asNobody) nobody.emplace();
      tree = PrivacyFolderInfo::getChromeInfoList({});
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    browser.reset();
    env_.set("TMPDIR", temporary().string());

    EXPECT_EQ(node(tree, Kind::Visit), nullptr);
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
      if (line.find("left alone: " + history().string() + " (") != std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines.size(), 1u) << printed;
    for (const auto& line : lines) EXPECT_NE(line.find(c.reason), std::string::npos) << line;
  }
}

}  // namespace
