#include "privacy_fixture.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/bundle.h"
#include "platform/dispatch.h"
#include "platform/md5.h"
#include "privacy/sqlite_handle.h"

namespace privacytest {

std::string schema(std::string_view file) {
  std::ifstream in(fs::path(SWEEPORA_SHARED_FIXTURES) / "browser-schemas" / std::string(file));
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // SQLite makes its own tables (sqlite_sequence) as the layout needs them.
    if (line.starts_with("CREATE TABLE sqlite_")) continue;
    out += line + "\n";
  }
  if (out.empty()) ADD_FAILURE() << "no browser schema " << file;
  return out;
}

void execute(const fs::path& path, const std::string& sql) {
  fs::create_directories(path.parent_path());
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open(path.c_str(), &raw);
  privacy::SqliteHandle db(raw);
  ASSERT_EQ(rc, SQLITE_OK) << path;
  char* error = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << path << ": " << (error ? error : "?");
    sqlite3_free(error);
  }
}

void createStore(const fs::path& path, const std::string& layout, const std::string& rows, bool wal) {
  // One transaction, no syncing: fixtures need not survive a power cut.
  execute(path, std::string(wal ? "PRAGMA journal_mode=WAL;" : "") + "PRAGMA synchronous=OFF; BEGIN;" + layout + rows +
                    "COMMIT;");
}

TreeSnapshot snapshot(const fs::path& root, const std::function<bool(const fs::path&)>& skip) {
  TreeSnapshot out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (skip && skip(entry.path())) continue;
    const std::string relative = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) {
      out[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      out[relative + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      out[relative] = std::to_string(bytes.str().size()) + " bytes, md5 " + platform::md5Hex(bytes.str());
    }
  }
  return out;
}

privacy::PrivacyService::Progress ProgressLog::callback() const {
  return [texts = texts](const std::string& text, int64_t bytes) {
    EXPECT_TRUE(platform::dispatch::isMainThread());
    EXPECT_EQ(bytes, 0);
    texts->push_back(text);
  };
}

model::FolderInfoPtr node(const privacy::PrivacyService::PrivacyTree& tree, privacy::PrivacyService::BowserList kind) {
  auto it = tree.find(kind);
  return it == tree.end() ? nullptr : it->second;
}

std::vector<std::string> names(const std::vector<model::FolderInfoPtr>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n->name);
  return out;
}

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

double seconds(platform::Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

void PrivacyTest::SetUp() {
  platform::dispatch::drainMain();  // this thread is the main one
  platform::Bundle::setMainResourcePathForTesting((fs::path(SWEEPORA_SOURCE_DIR) / "resources").string());
  useLayout(platform::BrowserLayout::Linux);
}

void PrivacyTest::TearDown() {
  platform::dispatch::drainMain();  // no report outlives the test
  if (frozen_) expectFixturesUnchanged();
  platform::setBrowserLayoutForTesting(std::nullopt);
  privacy::PrivacyService::resetStorePathsForTesting();
  platform::Bundle::setMainResourcePathForTesting("");
}

void PrivacyTest::useLayout(platform::BrowserLayout layout) {
  layout_ = layout;
  platform::setBrowserLayoutForTesting(layout);
  privacy::PrivacyService::resetStorePathsForTesting();
}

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

}  // namespace privacytest
