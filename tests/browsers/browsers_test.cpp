// The real Chromium and Firefox ESR, headless and off the network, make their
// profiles below a temporary home from local pages; Sweepora scans them where
// the browsers put them and cleans; the browser then starts again on the
// cleaned profile, and what was cleaned is still gone after it ran and quit,
// with every store whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browsers/browsers_fixture.h"
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "privacy/privacy_service.h"
#include "privacy/sqlite_handle.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;
using browsertest::BrowsersTest;

// The first column of every row, as text.
Strings column(const fs::path& store, const std::string& sql) {
  Strings out;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(store.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  privacy::SqliteHandle db(raw);
  if (opened != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << store;
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db.get());
    return out;
  }
  privacy::SqliteStatement statement(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  return out;
}

void execute(const fs::path& store, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(store.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  privacy::SqliteHandle db(raw);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
}

// The store opens as its browser opens it: whole, and every declared foreign key holds.
void expectWhole(const fs::path& store) {
  EXPECT_EQ(column(store, "pragma integrity_check;"), Strings{"ok"}) << store;
  EXPECT_EQ(column(store, "pragma foreign_key_check;"), Strings{}) << store;
}

// A browser that found a store damaged sets it aside as "*.corrupt".
Strings corruptFiles(const fs::path& root) {
  Strings out;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename().string().find(".corrupt") != std::string::npos) out.push_back(entry.path());
  return out;
}

Strings levelDBKeys(const fs::path& folder) {
  Strings out;
  leveldb::Options options;
  leveldb::DB* raw = nullptr;
  const auto status = leveldb::DB::Open(options, folder.string(), &raw);
  EXPECT_TRUE(status.ok()) << status.ToString();
  std::unique_ptr<leveldb::DB> db(raw);
  if (!db) return out;
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) out.push_back(it->key().ToString());
  return out;
}

// Chromium running headless on the profile below `home` until destroyed,
// when it is asked to quit and waited for (killed only if it will not). Its
// output goes to `output`.
class RunningChromium {
 public:
  RunningChromium(const fs::path& home, const fs::path& output) {
    const Strings args{"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                       "--no-first-run", "--disable-background-networking", "--disable-component-update",
                       "--disable-sync", "--no-default-browser-check", "--password-store=basic",
                       "--proxy-server=127.0.0.1:9", "--user-data-dir=" + (home / ".config/chromium").string(),
                       "--remote-debugging-port=0", "about:blank"};
    const Strings env{"HOME=" + home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                      "TMPDIR=" + home.parent_path().string()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningChromium() { stop(); }

  bool started() const { return pid_ > 0; }
  bool running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  // Asks it to quit and waits for it; true when it quit within a minute.
  bool stop() {
    if (!running()) return true;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 600; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return false;
  }

 private:
  pid_t pid_ = -1;
};

// Whether a process holds a lock on the file, asked without taking one.
bool lockHeld(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// Each name in `folder` with its file's identity and mode, and the content
// of the info logs, which nothing but the browser may write.
std::map<std::string, std::string> folderState(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    const std::string name = entry.path().filename().string();
    std::ostringstream line;
    line << "inode " << st.st_ino << ", mode " << std::oct << st.st_mode;
    if (name == "LOG" || name == "LOG.old") {
      std::ifstream in(entry.path(), std::ios::binary);
      line << ", " << in.rdbuf();
    }
    out[name] = line.str();
  }
  return out;
}


TEST_F(BrowsersTest, ChromiumKeepsACleanedProfileClean) {
  drive("chromium", "make");
  if (HasFatalFailure()) return;
  const fs::path profile = home() / ".config/chromium/Default";
  const fs::path history = profile / "History";
  // A search term needs the browser's address bar: added with its own table
  // layout while it is closed.
  execute(history,
          "insert into keyword_search_terms(keyword_id, url_id, term, normalized_term)"
          " select 2, id, 'secret term', 'secret term' from urls where url like '%/secret.html';");
  const Strings guids = column(history, "select guid from downloads");
  ASSERT_EQ(guids.size(), 1u);
  ASSERT_EQ(column(history, "select count(*) from keyword_search_terms"), Strings{"1"});

  scan();
  const size_t ci = PrivacyService::chromeCategory;
  EXPECT_TRUE(checkKind(ci, Kind::Download));
  EXPECT_TRUE(checkKind(ci, Kind::KeyWord));
  EXPECT_TRUE(checkKind(ci, Kind::Cookie));
  EXPECT_EQ(checkEntries(ci, Kind::Visit, "/secret.html"), 2);
  ASSERT_FALSE(HasFailure()) << "the scan did not list the profile's traces";

  const auto result = PrivacyService::clean();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->failed, 0);
  EXPECT_EQ(result->count, 1 + 1 + 1 + 2);

  drive("chromium", "reopen");
  if (HasFatalFailure()) return;
  EXPECT_EQ(column(history, "select count(*) from downloads"), Strings{"0"});
  EXPECT_EQ(column(history, "select count(*) from downloads_url_chains"), Strings{"0"});
  EXPECT_EQ(column(history, "select count(*) from downloads_slices"), Strings{"0"});
  EXPECT_EQ(column(history, "select count(*) from keyword_search_terms"), Strings{"0"});
  EXPECT_EQ(column(history, "select count(*) from urls where url like '%/secret.html'"), Strings{"0"});
  EXPECT_EQ(column(history, "select count(*) from visited_links where link_url_id not in (select id from urls)"),
            Strings{"0"});
  EXPECT_NE(column(history, "select count(*) from visits join urls on urls.id = visits.url"
                            " where urls.url like '%/kept.html'"),
            Strings{"0"});
  EXPECT_EQ(column(profile / "Cookies", "select count(*) from cookies where host_key like '%cookie.example'"),
            Strings{"0"});
  for (const auto& key : levelDBKeys(profile / "shared_proto_db"))
    EXPECT_EQ(key.find(guids[0]), std::string::npos) << key;
  for (const char* store : {"History", "Cookies"}) expectWhole(profile / store);
  EXPECT_EQ(corruptFiles(profile), Strings{});
}

TEST_F(BrowsersTest, FirefoxKeepsACleanedProfileClean) {
  // A new user's first run: Firefox makes a "default" profile, marked as the
  // default in profiles.ini, and a "default-esr" one that installs.ini names
  // as the one this installation uses.
  drive("firefox", "firstrun");
  if (HasFatalFailure()) return;
  const fs::path root = home() / ".config/mozilla/firefox";
  ASSERT_TRUE(fs::is_regular_file(root / "installs.ini")) << "no installs.ini where Firefox keeps its profiles";
  Strings kinds;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.find(".default") != std::string::npos)
      kinds.push_back(name.substr(name.find(".default")));
  }
  std::sort(kinds.begin(), kinds.end());
  ASSERT_EQ(kinds, (Strings{".default", ".default-esr"})) << "not the layout of a first run";

  // The profile as Sweepora finds it; Firefox, started without naming one,
  // must run on it for the driver to reach it.
  PrivacyService::findStorePaths();
  const fs::path places = PrivacyService::firefoxHistoryPath();
  ASSERT_FALSE(places.empty()) << "Sweepora found no Firefox profile";
  const fs::path profile = places.parent_path();
  drive("firefox", "make", {profile.string()});
  if (HasFatalFailure()) return;
  ASSERT_EQ(column(places, "select count(*) from moz_historyvisits where visit_type = 7"), Strings{"1"});
  ASSERT_EQ(column(places, "select count(*) from moz_keywords"), Strings{"1"});

  scan();
  const size_t ci = PrivacyService::firefoxCategory;
  EXPECT_TRUE(checkKind(ci, Kind::Download));
  EXPECT_TRUE(checkKind(ci, Kind::KeyWord));
  EXPECT_TRUE(checkKind(ci, Kind::Cookie));
  EXPECT_EQ(checkEntries(ci, Kind::Visit, "/secret.html"), 2);
  EXPECT_EQ(checkEntries(ci, Kind::Visit, "/marked.html"), 1);
  ASSERT_FALSE(HasFailure()) << "the scan did not list the profile's traces";

  const auto result = PrivacyService::clean();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->failed, 0);
  EXPECT_EQ(result->count, 1 + 1 + 1 + 3);

  drive("firefox", "reopen", {profile.string()});
  if (HasFatalFailure()) return;
  // The download as Firefox's own list would show it: its visit and both annotations.
  EXPECT_EQ(column(places, "select count(*) from moz_historyvisits where visit_type = 7"), Strings{"0"});
  EXPECT_EQ(column(places, "select count(*) from moz_annos join moz_anno_attributes"
                           " on moz_anno_attributes.id = moz_annos.anno_attribute_id"
                           " where moz_anno_attributes.name like 'downloads/%'"),
            Strings{"0"});
  EXPECT_EQ(column(places, "select count(*) from moz_places where url like '%/file.bin'"), Strings{"0"});
  EXPECT_EQ(column(places, "select count(*) from moz_keywords"), Strings{"0"});
  // The keyword's page had nothing else to keep it; the bookmarked one stays, unvisited.
  EXPECT_EQ(column(places, "select count(*) from moz_places where url like '%/secret.html'"), Strings{"0"});
  EXPECT_EQ(column(places, "select foreign_count || ' ' || visit_count from moz_places where url like '%/marked.html'"),
            Strings{"1 0"});
  EXPECT_NE(column(places, "select visit_count from moz_places where url like '%/kept.html'"), Strings{"0"});
  EXPECT_EQ(column(profile / "cookies.sqlite", "select count(*) from moz_cookies where host like '%cookie.example'"),
            Strings{"0"});
  for (const char* store : {"places.sqlite", "cookies.sqlite"}) expectWhole(profile / store);
  EXPECT_EQ(corruptFiles(profile), Strings{});
}

// Chromium holds its download database while it runs. A clean of a
// download meanwhile says the download failed and leaves it in the history
// and every file of the database as it is (LevelDB's own open would rotate
// the browser's LOG and write one of its own).
TEST_F(BrowsersTest, ARunningChromiumKeepsItsDownloadDatabaseAsItIs) {
  drive("chromium", "make");
  if (HasFatalFailure()) return;
  const fs::path profile = home() / ".config/chromium/Default";
  const fs::path records = profile / "shared_proto_db";
  ASSERT_EQ(column(profile / "History", "select count(*) from downloads"), Strings{"1"});
  scan();
  ASSERT_TRUE(checkKind(PrivacyService::chromeCategory, Kind::Download)) << "the scan listed no download";

  const fs::path output = system_.dir().path() / "chromium-output.txt";
  RunningChromium browser(home(), output);
  ASSERT_TRUE(browser.started()) << "cannot start /usr/bin/chromium";
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!lockHeld(records / "LOCK") && browser.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(200ms);
  const auto browserOutput = [&] {
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  ASSERT_TRUE(lockHeld(records / "LOCK")) << "Chromium never held its download database:\n" << browserOutput();
  // Its start's own writes there end soon after it takes the lock.
  auto before = folderState(records);
  for (int settled = 0; settled < 60; ++settled) {
    std::this_thread::sleep_for(500ms);
    auto now = folderState(records);
    if (now == before) break;
    before = std::move(now);
  }

  const auto result = PrivacyService::clean();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.failed = 1}));
  EXPECT_EQ(folderState(records), before);
  EXPECT_EQ(kindNode(PrivacyService::chromeCategory, Kind::Download)->children.size(), 1u);

  EXPECT_TRUE(browser.stop()) << "Chromium did not quit:\n" << browserOutput();
  EXPECT_EQ(column(profile / "History", "select count(*) from downloads"), Strings{"1"});
}

}  // namespace
