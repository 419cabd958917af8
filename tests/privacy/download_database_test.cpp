// The download database is a folder of the browser's, opened only through
// our own LevelDB environment. Whatever sits there in place of one of its
// files, and while the browser holds it, a download clean ends at once,
// reports the download failed and leaves the profile byte for byte as it
// was; a clean that edits it writes no log of its own into it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <sstream>

#include "platform/core/dispatch.h"
#include "platform/core/unique_fd.h"
#include "platform/media/md5.h"
#include "privacy/profile_leveldb_env.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using privacy::ProfileLevelDbEnv;
using namespace privacytest;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// How long a step that must end at once may take on a heavily loaded
// machine, under a sanitizer; it takes milliseconds.
constexpr auto kAtOnce = 30s;

// Every name below `root` with its type and permission bits, and its bytes
// (size and digest) or its link's target; pipes and sockets are never opened.
std::map<std::string, std::string> treeState(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) {
      ADD_FAILURE() << "cannot look at " << entry.path();
      continue;
    }
    std::ostringstream line;
    line << "mode " << std::oct << st.st_mode;
    if (S_ISLNK(st.st_mode)) {
      line << " -> " << fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      line << ", " << std::dec << bytes.str().size() << " bytes, md5 " << platform::md5Hex(bytes.str());
    }
    out[entry.path().lexically_relative(root).string()] = line.str();
  }
  return out;
}

// Names that are gone, changed or new since `before`.
void expectUnchanged(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
  for (const auto& [name, state] : before) {
    const auto now = after.find(name);
    if (now == after.end())
      ADD_FAILURE() << "removed " << name;
    else
      EXPECT_EQ(now->second, state) << name;
  }
  for (const auto& [name, state] : after)
    if (!before.contains(name)) ADD_FAILURE() << "made " << name << " (" << state << ")";
}

// Opens and closes every pipe below `root`, so that whatever waits to open
// or read one goes on.
void releasePipes(const fs::path& root) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
      platform::UniqueFd(::open(it->path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  }
}

// Runs `work` on a thread of its own while this one serves the main queue.
// Work that is not done within kAtOnce fails the test; the pipes below
// `folder` are then released until it ends, so the test never hangs.
template <class Result>
Result endsAtOnce(const std::function<Result()>& work, const fs::path& folder) {
  auto pending = std::async(std::launch::async, work);
  const auto ready = [&] { return pending.wait_for(0s) == std::future_status::ready; };
  if (platform::dispatch::runMainUntil(ready, kAtOnce)) return pending.get();
  ADD_FAILURE() << "still waiting after " << kAtOnce.count() << " s";
  for (int round = 0; round < 600; ++round) {
    releasePipes(folder);
    if (platform::dispatch::runMainUntil(ready, 100ms)) return pending.get();
  }
  std::fprintf(stderr, "the work never ended, even with every pipe released\n");
  std::abort();
}

enum class Shape { Pipe, Link, Folder, Socket };

const char* nameOf(Shape shape) {
  switch (shape) {
    case Shape::Pipe:
      return "a pipe";
    case Shape::Link:
      return "a link to the real file";
    case Shape::Folder:
      return "a folder";
    case Shape::Socket:
      return "a socket";
  }
  return "";
}

constexpr Shape kShapes[] = {Shape::Pipe, Shape::Link, Shape::Folder, Shape::Socket};

// Puts something of that shape in place of `file`; the link's target is the
// real file, moved to `elsewhere`.
void replaceWith(const fs::path& file, Shape shape, const fs::path& elsewhere) {
  switch (shape) {
    case Shape::Link:
      fs::create_directories(elsewhere);
      fs::rename(file, elsewhere / file.filename());
      fs::create_symlink(elsewhere / file.filename(), file);
      return;
    case Shape::Pipe:
      fs::remove(file);
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
      return;
    case Shape::Folder:
      fs::remove(file);
      fs::create_directory(file);
      return;
    case Shape::Socket:
      fs::remove(file);
      ASSERT_EQ(::mknod(file.c_str(), S_IFSOCK | 0600, 0), 0) << file;
      return;
  }
}

// The first name in `folder` that starts and ends so.
std::string fileOf(const fs::path& folder, const std::string& start, const std::string& end) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(start) && name.ends_with(end) && name.size() >= start.size() + end.size()) return name;
  }
  return {};
}

// A database as a browser leaves it after two runs: the record of download 1
// in a table file, others in the log, and LevelDB's LOG and LOG.old.
void makeDownloadDatabase(const fs::path& folder) {
  {
    auto db = openLevelDB(folder, /*create=*/true);
    ASSERT_TRUE(db);
    for (const char* key : {"21_download,guid1", "21_download,guid3", "37_DEFAULT_1001"})
      ASSERT_TRUE(db->Put(leveldb::WriteOptions(), key, std::string("record of ") + key).ok());
    db->CompactRange(nullptr, nullptr);  // into a table file
  }
  auto db = openLevelDB(folder, /*create=*/false);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->Put(leveldb::WriteOptions(), "39_config", "kept in the log").ok());
}

// The lock of the database at `folder`, held as a running browser holds it:
// a record lock of another process, until destroyed.
class OtherProcessLock {
 public:
  explicit OtherProcessLock(const fs::path& folder) {
    const std::string path = (folder / "LOCK").string();
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {  // only system calls from here on
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
      (void)!::write(ready[1], &held, 1);
      char byte;
      while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = platform::UniqueFd(release[1]);
    char held = 0;
    while (::read(ready[0], &held, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    held_ = held == 1;
  }
  ~OtherProcessLock() {
    release_.reset();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  platform::UniqueFd release_;
  bool held_ = false;
};

// An open-file lock of this process on the database's lock file.
class OwnLock {
 public:
  explicit OwnLock(const fs::path& folder) : fd_(::open((folder / "LOCK").c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_.valid() && ::fcntl(fd_.get(), F_OFD_SETLK, &lock) == 0;
  }
  bool held() const { return held_; }

 private:
  platform::UniqueFd fd_;
  bool held_ = false;
};

class DownloadDatabaseTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    buildChrome();
    makeDownloadDatabase(records());
    publish(kChrome);
    checkEntry(kChrome, Kind::Download, "1");
  }
  // A new home and catalogue for the next case of a table.
  void fresh() {
    CleanerTest::TearDown();
    for (const auto& entry : fs::directory_iterator(home())) fs::remove_all(entry.path());
    SetUp();
  }
  fs::path records() const { return chromeProfile() / "shared_proto_db"; }

  std::optional<PrivacyService::CleanResult> clean() {
    return endsAtOnce<std::optional<PrivacyService::CleanResult>>([] { return PrivacyService::cleanChrome(kChrome); },
                                                                  home());
  }

  // The clean of download 1 fails and the profile stays exactly as it is now.
  void expectFailedAndUntouched() {
    const auto before = treeState(chromeProfile());
    const auto result = clean();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (PrivacyService::CleanResult{.failed = 1}));
    expectUnchanged(before, treeState(chromeProfile()));
    EXPECT_EQ(kindNode(kChrome, Kind::Download)->children.size(), 3u);
  }
};

TEST_F(DownloadDatabaseTest, AnEditedDatabaseKeepsTheBrowsersLogAndGetsNoneOfOurs) {
  const auto log = treeState(records());
  const auto result = clean();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 512, .count = 1}));
  const auto now = treeState(records());
  for (const char* name : {"LOG", "LOG.old"}) {
    ASSERT_TRUE(log.contains(name)) << name;
    EXPECT_EQ(now.contains(name) ? now.at(name) : "gone", log.at(name)) << name;
  }
  EXPECT_EQ(keysOf(records()), (Strings{"21_download,guid3", "37_DEFAULT_1001", "39_config"}));
}

TEST_F(DownloadDatabaseTest, AnythingButAFileInPlaceOfOneOfItsFilesFailsTheDownloadAndTouchesNothing) {
  struct File {
    const char* start;
    const char* end;
  };
  const File files[] = {{"CURRENT", ""}, {"MANIFEST-", ""}, {"", ".log"},   {"", ".ldb"},
                        {"LOCK", ""},    {"LOG", ""},       {"LOG.old", ""}};
  for (const auto& file : files) {
    for (const Shape shape : kShapes) {
      fresh();
      const std::string name = fileOf(records(), file.start, file.end);
      ASSERT_FALSE(name.empty()) << "the database has no " << file.start << "*" << file.end;
      SCOPED_TRACE(name + " as " + nameOf(shape));
      fs::create_directories(home() / "elsewhere");
      replaceWith(records() / name, shape, home() / "elsewhere");
      const auto outside = treeState(home() / "elsewhere");
      expectFailedAndUntouched();
      expectUnchanged(outside, treeState(home() / "elsewhere"));
    }
  }
}

TEST_F(DownloadDatabaseTest, ADatabaseWhoseLockIsHeldIsNotOpened) {
  struct Case {
    const char* name;
    std::function<std::function<bool()>(const fs::path&)> hold;  // holds the lock; whether it does
  };
  const Case cases[] = {
      {"another process holds it as the browser does",
       [](const fs::path& at) {
         auto lock = std::make_shared<OtherProcessLock>(at);
         return [lock] { return lock->held(); };
       }},
      {"an open-file lock of this process holds it",
       [](const fs::path& at) {
         auto lock = std::make_shared<OwnLock>(at);
         return [lock] { return lock->held(); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const auto held = c.hold(records());
    ASSERT_TRUE(held()) << "the test could not take the lock";
    expectFailedAndUntouched();
  }
}

TEST_F(DownloadDatabaseTest, ADatabaseThatFailsToOpenIsLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"no lock file, and CURRENT names no manifest",
       [](const fs::path& at) {
         fs::remove(at / "LOCK");
         std::ofstream(at / "CURRENT", std::ios::trunc) << "MANIFEST-000099\n";
       }},
      {"a record of its log damaged",
       [](const fs::path& at) {
         std::fstream log(at / fileOf(at, "", ".log"), std::ios::in | std::ios::out | std::ios::binary);
         log.seekp(10);  // past the record's header: its checksum no longer holds
         log.write("\xff\xff\xff", 3);
       }},
      {"nothing in it but its lock",
       [](const fs::path& at) {
         for (const auto& entry : fs::directory_iterator(at))
           if (entry.path().filename() != "LOCK") fs::remove(entry.path());
       }},
      {"nothing in it",
       [](const fs::path& at) {
         for (const auto& entry : fs::directory_iterator(at)) fs::remove(entry.path());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.damage(records());
    expectFailedAndUntouched();
  }
}

// The environment on its own, under what the look before the open cannot
// rule out: a file replaced after it. Nothing is waited on, followed or
// changed, and every refusal is an error.
TEST_F(DownloadDatabaseTest, TheEnvironmentRefusesAnythingButAFileAtOnce) {
  using Open = std::function<leveldb::Status(ProfileLevelDbEnv&, const std::string&)>;
  const std::vector<std::pair<const char*, Open>> opens{
      {"read in order",
       [](ProfileLevelDbEnv& env, const std::string& name) {
         leveldb::SequentialFile* file = nullptr;
         const auto status = env.NewSequentialFile(name, &file);
         delete file;
         return status;
       }},
      {"read anywhere",
       [](ProfileLevelDbEnv& env, const std::string& name) {
         leveldb::RandomAccessFile* file = nullptr;
         const auto status = env.NewRandomAccessFile(name, &file);
         delete file;
         return status;
       }},
      {"written",
       [](ProfileLevelDbEnv& env, const std::string& name) {
         leveldb::WritableFile* file = nullptr;
         const auto status = env.NewWritableFile(name, &file);
         delete file;
         return status;
       }},
      {"locked",
       [](ProfileLevelDbEnv& env, const std::string& name) {
         leveldb::FileLock* lock = nullptr;
         auto status = env.LockFile(name, &lock);
         if (lock) env.UnlockFile(lock);
         return status;
       }},
      {"measured",
       [](ProfileLevelDbEnv& env, const std::string& name) {
         uint64_t size = 0;
         return env.GetFileSize(name, &size);
       }},
  };
  const fs::path elsewhere = home() / "elsewhere";
  for (const Shape shape : kShapes) {
    fresh();
    const std::string name = fileOf(records(), "MANIFEST-", "");
    replaceWith(records() / name, shape, elsewhere);
    const auto before = treeState(home());
    ProfileLevelDbEnv env(records().string());
    ASSERT_EQ(env.folder(), ProfileLevelDbEnv::FolderState::Open);
    for (const auto& [what, open] : opens) {
      SCOPED_TRACE(std::string(nameOf(shape)) + " " + what);
      const auto status =
          endsAtOnce<leveldb::Status>([&, &open = open] { return open(env, env.path() + "/" + name); }, home());
      EXPECT_FALSE(status.ok());
    }
    SCOPED_TRACE(nameOf(shape));
    expectUnchanged(before, treeState(home()));
  }

  // Names that leave the folder are not reached at all.
  ProfileLevelDbEnv env(records().string());
  for (const std::string name : {"../History", "/../History", "/sub/CURRENT", "/", "/.."}) {
    SCOPED_TRACE(name);
    leveldb::WritableFile* file = nullptr;
    EXPECT_FALSE(env.NewWritableFile(env.path() + name, &file).ok());
    delete file;
    EXPECT_FALSE(env.FileExists(env.path() + name));
  }
  EXPECT_GT(fs::file_size(chromeProfile() / "History"), 0u);
}

TEST_F(DownloadDatabaseTest, AFolderThatIsNotOneIsRefusedAndNoneIsAbsent) {
  const fs::path real = home() / "elsewhere/shared_proto_db";
  fs::create_directories(real.parent_path());
  fs::rename(records(), real);
  fs::create_directory_symlink(real, records());
  EXPECT_EQ(ProfileLevelDbEnv(records().string()).folder(), ProfileLevelDbEnv::FolderState::Refused);
  fs::remove(records());
  EXPECT_EQ(ProfileLevelDbEnv(records().string()).folder(), ProfileLevelDbEnv::FolderState::Absent);
  std::ofstream(records()) << "a file";
  EXPECT_EQ(ProfileLevelDbEnv(records().string()).folder(), ProfileLevelDbEnv::FolderState::Refused);
}

}  // namespace
