// Whatever sits in a profile folder where a store should be (a folder, a
// pipe, a socket, a link, an empty or cut-off file, a damaged ini file), the
// Privacy scan ends, reads every other store, and leaves every file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "privacy/privacy_service.h"
#include "privacy/sqlite_handle.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;

// Entry counts of every kind node of the Chrome and Firefox rows.

enum class Shape { Folder, Pipe, Socket, Link, Empty, Truncated, LogPipe };

const char* nameOf(Shape shape) {
  switch (shape) {
    case Shape::Folder: return "a folder (a file where a folder belongs)";
    case Shape::Pipe: return "a pipe";
    case Shape::Socket: return "a socket";
    case Shape::Link: return "a link to the real one";
    case Shape::Empty: return "an empty file";
    case Shape::Truncated: return "a file cut in half";
    case Shape::LogPipe: return "a pipe as its log and journal";
  }
  return "";
}

// The shapes that leave nothing to read: the store's kinds get no node.
bool refused(Shape shape) { return shape != Shape::Empty && shape != Shape::Truncated; }

struct Store {
  size_t ci;
  std::string relative;  // below the profile
  std::vector<PrivacyService::BowserList> kinds;
  enum { SQLite, File, Folder } type;
};

void makeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path) << path;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);  // the socket file stays
}

class HostileProfileTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    build();
  }

  void build() {
    for (const char* folder : {".config", ".mozilla", "elsewhere"}) fs::remove_all(home() / folder);
    buildChrome();
    buildFirefox();
  }


  fs::path profileOf(size_t ci) const { return ci == kChrome ? chromeProfile() : firefoxProfile(); }

  void makeHostile(const Store& store, Shape shape) {
    const fs::path path = profileOf(store.ci) / store.relative;
    const bool folder = store.type == Store::Folder;
    switch (shape) {
      case Shape::Folder:
        fs::remove_all(path);
        if (folder) {
          std::ofstream(path) << "a file";
        } else {
          fs::create_directories(path / "inside");
          std::ofstream(path / "inside/file") << "x";
        }
        break;
      case Shape::Pipe:
        fs::remove_all(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case Shape::Socket:
        fs::remove_all(path);
        makeSocket(path);
        break;
      case Shape::Link: {
        const fs::path real = home() / "elsewhere" / path.filename();
        fs::create_directories(real.parent_path());
        fs::rename(path, real);
        fs::create_symlink(real, path);
        break;
      }
      case Shape::Empty:
        fs::remove_all(path);
        std::ofstream(path).flush();
        break;
      case Shape::Truncated:
        fs::resize_file(path, fs::file_size(path) / 2);
        break;
      case Shape::LogPipe:
        for (const char* beside : {"-wal", "-journal"}) {
          fs::remove(path.string() + beside);
          ASSERT_EQ(::mkfifo((path.string() + beside).c_str(), 0600), 0);
        }
        break;
    }
  }
};

TEST_F(HostileProfileTest, AnythingAtAStoresPathLeavesTheOthersReadAndEveryFileAsItWas) {
  using K = PrivacyService::BowserList;
  const std::vector<K> history{K::Visit, K::Download, K::DownloadFile, K::KeyWord};
  const std::vector<Store> stores{
      {kChrome, "History", history, Store::SQLite},
      {kChrome, "Cookies", {K::Cookie}, Store::SQLite},
      {kChrome, "Login Data", {K::Login}, Store::SQLite},
      {kChrome, "Web Data", {K::Auto}, Store::SQLite},
      {kChrome, "Local Storage", {K::LocalStore}, Store::Folder},
      {kFirefox, "places.sqlite", history, Store::SQLite},
      {kFirefox, "cookies.sqlite", {K::Cookie}, Store::SQLite},
      {kFirefox, "formhistory.sqlite", {K::Auto}, Store::SQLite},
      {kFirefox, "logins.json", {K::Login}, Store::File},
      {kFirefox, "storage/default", {K::LocalStore}, Store::Folder},
  };
  const Counts intact = scan();
  ASSERT_EQ(intact.size(), 16u) << "every kind of both browsers is read from the intact profiles";

  for (const Store& store : stores) {
    for (Shape shape : {Shape::Folder, Shape::Pipe, Shape::Socket, Shape::Link, Shape::Empty, Shape::Truncated,
                        Shape::LogPipe}) {
      if (store.type == Store::Folder && (shape == Shape::Empty || shape == Shape::Truncated)) continue;
      if (store.type != Store::SQLite && shape == Shape::LogPipe) continue;
      SCOPED_TRACE(store.relative + " as " + nameOf(shape));
      build();
      makeHostile(store, shape);
      freezeFixtures();
      const Counts counts = scan();  // a scan that waits on a pipe never ends: the test's time limit fails it
      expectFixturesUnchanged();
      for (const auto& [key, entries] : intact) {
        const auto& [ci, kindName] = key;
        bool ofThisStore = false;
        for (K kind : store.kinds) ofThisStore = ofThisStore || (ci == store.ci && PrivacyService::rawValue(kind) == kindName);
        if (!ofThisStore) {
          EXPECT_EQ(counts.count(key) ? counts.at(key) : SIZE_MAX, entries) << kindName << " of row " << ci;
        } else if (refused(shape)) {
          EXPECT_FALSE(counts.contains(key)) << kindName << " of row " << ci << " is listed";
        }
      }
    }
  }
}

TEST_F(HostileProfileTest, ADamagedIniFileSkipsOnlyWhatItNames) {
  const Counts intact = scan();
  const std::string nul(1, '\0');
  struct Case {
    const char* name;
    std::string profilesIni, installsIni;
  };
  const Case cases[] = {
      {"a NUL in the paths an installation and a profile name",
       "[Install4F96D1932A9F858E]\nDefault=ab" + nul + "c\n\n[Profile0]\nIsRelative=1\nPath=ab" + nul +
           "c\nDefault=1\n\n[Profile1]\nIsRelative=1\nPath=abc.default-release\n",
       ""},
      {"a NUL in one profile's path, the other marked",
       "[Profile0]\nIsRelative=1\nPath=x" + nul + "\nDefault=1\n\n[Profile1]\nIsRelative=1\n"
                                                  "Path=abc.default-release\nDefault=1\n",
       ""},
      {"garbage in installs.ini", "[Profile1]\nIsRelative=1\nPath=abc.default-release\n",
       std::string("\x7f" "ELF\x02\x01\x01\0\0[Install\xff\xfe]\nDefault=\0\0\n=\n[\n]]]\n", 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    std::ofstream(firefoxRoot() / "profiles.ini", std::ios::binary) << c.profilesIni;
    if (!c.installsIni.empty()) std::ofstream(firefoxRoot() / "installs.ini", std::ios::binary) << c.installsIni;
    freezeFixtures();
    EXPECT_EQ(scan(), intact);
    expectFixturesUnchanged();
  }

  // An ini file that is a pipe is not waited on.
  build();
  fs::remove(firefoxRoot() / "profiles.ini");
  ASSERT_EQ(::mkfifo((firefoxRoot() / "profiles.ini").c_str(), 0600), 0);
  freezeFixtures();
  EXPECT_EQ(scan(), intact);
}

// A WAL store the browser left with its shared-memory index: the scan reads
// what its log holds and writes not one byte in the profile folder.
TEST_F(HostileProfileTest, ALeftoverIndexIsNeverWritten) {
  const fs::path places = firefoxProfile() / "places.sqlite";
  const std::string wal = places.string() + "-wal", shm = places.string() + "-shm";
  // Keeps the store, its log and its index as a browser that stopped
  // without closing leaves them.
  auto leaveOpen = [&](const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(places.c_str(), &raw), SQLITE_OK);
    privacy::SqliteHandle db(raw);
    ASSERT_EQ(sqlite3_exec(db.get(), ("pragma wal_autocheckpoint=0;" + sql).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const std::string& file : {places.string(), wal, shm}) fs::copy_file(file, file + ".kept");
    db.reset();
    for (const std::string& file : {places.string(), wal, shm}) fs::rename(file + ".kept", file);
  };
  struct Case {
    const char* name;
    std::function<void()> leave;
    size_t visits;
  };
  const Case cases[] = {
      {"a log with frames and its index",
       [&] { leaveOpen("insert into moz_historyvisits(id, place_id, visit_date) values (103, 2, 97000000);"); }, 4},
      {"an index and an empty log",
       [&] {
         leaveOpen("select count(*) from moz_places;");
         fs::resize_file(wal, 0);
       },
       3},
      {"an index alone",
       [&] {
         leaveOpen("select count(*) from moz_places;");
         fs::remove(wal);
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    c.leave();
    ASSERT_TRUE(fs::exists(shm));
    freezeFixtures();
    const Counts counts = scan();
    expectFixturesUnchanged();
    const auto visits = counts.find({kFirefox, std::string(PrivacyService::rawValue(Kind::Visit))});
    ASSERT_NE(visits, counts.end());
    EXPECT_EQ(visits->second, c.visits);
  }
}

// What the cleaners open goes through the same door: a store, or its log,
// index or journal, that is not a regular file is never handed to SQLite,
// which would follow the link or wait on the pipe.
TEST_F(HostileProfileTest, NoOpenInEitherModeReachesAnythingButARegularFile) {
  using privacy::SQLiteUtil;
  SQLiteUtil& db = SQLiteUtil::shareInstance();
  const fs::path store = home() / "store.db";
  struct Case {
    const char* name;
    std::string beside;  // "" the store itself
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"the store is a pipe", "", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"the store is a folder", "", [](const fs::path& p) { fs::create_directory(p); }},
      {"the store is a socket", "", [](const fs::path& p) { makeSocket(p); }},
      {"the store is a link to one", "", [this](const fs::path& p) { fs::create_symlink(home() / "real.db", p); }},
      {"its log is a pipe", "-wal", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"its index is a pipe", "-shm", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"its journal is a link", "-journal", [this](const fs::path& p) { fs::create_symlink(home() / "real.db", p); }},
  };
  createStore(home() / "real.db", "create table t(x);", "insert into t values (1);");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* beside : {"", "-wal", "-shm", "-journal"}) fs::remove_all(store.string() + beside);
    if (!c.beside.empty()) createStore(store, "create table t(x);", "insert into t values (1);");
    c.make(store.string() + c.beside);
    freezeFixtures();
    EXPECT_FALSE(db.openDB(store.string(), SQLiteUtil::OpenMode::ReadWrite));
    // Reading does not open an index, nor the journal of a WAL store: only
    // what it would open counts.
    if (c.beside.empty() || c.beside == "-journal") {
      EXPECT_FALSE(db.openDB(store.string(), SQLiteUtil::OpenMode::ReadOnly));
    }
    expectFixturesUnchanged();
  }
}

}  // namespace
