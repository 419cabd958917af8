#pragma once
// Shared pieces of the privacy tests: stores built with the browsers' real
// table layouts, and a fixture with a fake home that checks, at the end of
// every test that froze it, that reading left every file and folder below
// the home exactly as it was.
#include <gtest/gtest.h>
#include <leveldb/db.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "platform/services/browser_profiles.h"
#include "privacy/kind_reads.h"
#include "privacy/privacy_service.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace privacytest {

namespace fs = std::filesystem;

// A fixture file the repository should hold is missing or empty.
struct MissingFixture : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The layout of a real browser store, from tests/fixtures/browser-schemas;
// throws MissingFixture when the file is not there.
std::string schema(std::string_view file);

// Runs the statements on the database at `path` (created when missing).
void execute(const fs::path& path, const std::string& sql);

// A new store from a layout and rows; in WAL mode when asked.
void createStore(const fs::path& path, const std::string& layout, const std::string& rows, bool wal = false);

// A WAL store as a browser leaves it after a clean exit: an empty "-wal"
// beside it and no "-shm".
void leaveEmptyLog(const fs::path& store);
// A WAL store as a browser that stopped before its checkpoint leaves it: the
// statements' rows only in its "-wal", and no "-shm".
void leaveInLog(const fs::path& store, const std::string& sql);

// Every folder, link and file (its size and digest) below `root`, by relative path.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshot(const fs::path& root, const std::function<bool(const fs::path&)>& skip = {});

// What the readers reported, in order (collected on the main queue).
struct ProgressLog {
  std::shared_ptr<std::vector<std::string>> texts = std::make_shared<std::vector<std::string>>();
  privacy::PrivacyService::Progress callback() const;
};

// The kind node of one kind, or null.
model::FolderInfoPtr node(const privacy::PrivacyService::PrivacyTree& tree, privacy::PrivacyService::BowserList kind);
std::vector<std::string> names(const std::vector<model::FolderInfoPtr>& nodes);
std::vector<std::string> keys(const std::vector<model::FolderInfoPtr>& nodes);
// Every node and entry shows a picture the bundle has.
void expectBundleImages(const privacy::PrivacyService::PrivacyTree& tree);
// What a reader walking `table` reports when every store and file is there:
// each statement's store, once per (store, statement), then each file (or its
// label) once, in table order.
std::vector<std::string> reportsWhenAllThere(const std::vector<privacy::reader::KindRead>& table);
// The tree holds only kinds of the table, each once, numbered in table order
// among the kinds that got a node, and named as their kind.
void expectFiledAsTable(const privacy::PrivacyService::PrivacyTree& tree,
                        const std::vector<privacy::reader::KindRead>& table);
// Seconds since 1970 of a date.
double seconds(platform::Date date);

class PrivacyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Answers another platform's browser folders (below the fake home).
  void useLayout(platform::BrowserLayout layout);
  // The fixture as it stands now is what every file must still be at the end.
  void freezeFixtures(std::function<bool(const fs::path&)> skip = {});
  // Checks now (the test's end does it too): every file and folder below the
  // home is as it was when frozen.
  void expectFixturesUnchanged();

  fs::path home() const { return system_.home(); }
  fs::path chromeProfile() const;  // ".../Default"
  fs::path firefoxRoot() const;    // holds profiles.ini
  fs::path safariFolder() const;   // macOS layout only

  testsupport::FakeSystem system_;
  testsupport::ScopedEnv env_;

 private:
  platform::BrowserLayout layout_ = platform::BrowserLayout::Linux;
  bool frozen_ = false;
  std::function<bool(const fs::path&)> skip_;
  TreeSnapshot before_;
};

// The first column of every row a query gives, read by the test's own
// connection; and what PRAGMA integrity_check says of the store.
std::vector<std::string> column(const fs::path& store, const std::string& sql);
std::string integrity(const fs::path& store);

// A LevelDB folder (a download database) opened by the test's own LevelDB;
// fails the test when it does not open.
std::unique_ptr<leveldb::DB> openLevelDB(const fs::path& folder, bool create);
// Every key of such a folder, in order.
std::vector<std::string> keysOf(const fs::path& folder);

// A Privacy module in the catalogue, browser profiles with traces of every
// kind, and the checks a page would make, for the trace cleaners.
class CleanerTest : public PrivacyTest {
 protected:
  using Kind = privacy::PrivacyService::BowserList;
  static constexpr size_t kChrome = privacy::PrivacyService::chromeCategory;
  static constexpr size_t kFirefox = privacy::PrivacyService::firefoxCategory;
  static constexpr size_t kSafari = privacy::PrivacyService::safariCategory;

  void SetUp() override;
  void TearDown() override;

  // Profiles with a few traces of every kind. Downloaded files go to
  // home()/Downloads; Safari needs the macOS layout.
  void buildChrome();
  void buildFirefox();
  void buildSafari();
  fs::path firefoxProfile() const { return firefoxRoot() / "abc.default-release"; }

  // Reads the browser's stores into its category, as the scan publishes them.
  void publish(size_t ci);

  model::Category& category(size_t ci);
  // A whole Privacy scan, as the page runs it; how many entries each kind of
  // Chrome and Firefox lists.
  using Counts = std::map<std::pair<size_t, std::string>, size_t>;
  Counts scan();
  // The kind node of a category; fails the test when there is none.
  model::FolderInfoPtr kindNode(size_t ci, Kind kind);
  // The position of the kind's entry with that key (or, for file entries, name).
  size_t entryAt(size_t ci, Kind kind, const std::string& keyOrName);
  // Checks entries, or a whole kind, the way the page does.
  void checkEntry(size_t ci, Kind kind, const std::string& keyOrName);
  void checkKind(size_t ci, Kind kind);
};

}  // namespace privacytest
