// The real Chromium, headless and off the network, killed with SIGKILL while
// it writes its history out: the hot journal it leaves makes its History
// unreadable in place until it starts again. The Privacy scan lists the
// visits Chromium will show then, and leaves its profile as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browsers/browsers_fixture.h"
#include "model/app_module_service.h"
#include "privacy/privacy_fixture.h"
#include "privacy/privacy_service.h"
#include "privacy/sqlite_handle.h"

namespace {

namespace fs = std::filesystem;
using privacy::PrivacyService;
using Kind = PrivacyService::BowserList;
using Strings = std::vector<std::string>;
using browsertest::BrowsersTest;
using privacytest::readInPlace;
using privacytest::snapshot;

// The ids of the visits a History shows once its journal is rolled back, as
// Chromium does when it opens it: read from a copy of both, rolled back there.
Strings visitsAfterRollback(const fs::path& history, const fs::path& scratch) {
  fs::create_directories(scratch);
  fs::copy_file(history, scratch / "History");
  fs::copy_file(history.string() + "-journal", scratch / "History-journal");
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open((scratch / "History").c_str(), &raw), SQLITE_OK);
  privacy::SqliteHandle db(raw);
  Strings ids;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), "select id from visits order by id;", -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db.get());
    return ids;
  }
  privacy::SqliteStatement statement(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  return ids;
}

TEST_F(BrowsersTest, AHistoryChromiumLeftHotIsListedAsChromiumWillShowIt) {
  drive("chromium", "crash");
  if (HasFatalFailure()) return;
  const fs::path profile = home() / ".config/chromium/Default";
  const fs::path history = profile / "History";
  ASSERT_EQ(readInPlace(history), SQLITE_READONLY_ROLLBACK) << "Chromium left no hot journal";
  const Strings expected = visitsAfterRollback(history, system_.dir().path() / "rolled-back");
  ASSERT_FALSE(expected.empty());

  const auto before = snapshot(profile);
  scan();
  const auto& rows = *model::AppModuleService::appModules()[PrivacyService::moduleIndex].categories;
  const auto& chrome = rows[PrivacyService::chromeCategory].files;
  const auto visits = std::find_if(chrome.begin(), chrome.end(), [](const auto& node) {
    return node->name == PrivacyService::rawValue(Kind::Visit);
  });
  ASSERT_TRUE(visits != chrome.end()) << "no visit of Chromium listed";
  Strings listed;
  for (const auto& entry : (*visits)->children) listed.push_back(entry->dbNumber);
  std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return std::stoll(a) < std::stoll(b); });
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(snapshot(profile), before) << "the scan changed Chromium's profile";
  EXPECT_EQ(readInPlace(history), SQLITE_READONLY_ROLLBACK) << "the live journal was rolled back";
}

}  // namespace
