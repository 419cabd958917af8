#pragma once
// Small pieces the privacy and real-browser tests share: the catalogue a
// Privacy scan publishes into, and what a plain read-only open of a store in
// place says of it.
#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "model/catalogue_records.h"
#include "privacy/privacy_service.h"
#include "privacy/sqlite_handle.h"

namespace privacytest {

// A catalogue whose Privacy module holds its three browser categories.
inline std::vector<model::Module> privacyCatalogue() {
  std::vector<model::Module> modules(12);
  auto& privacyModule = modules[privacy::PrivacyService::moduleIndex];
  privacyModule.title = "Privacy";
  auto& categories = privacyModule.categories.emplace(3);
  categories[0].title = "Google Chrome";
  categories[1].title = "Firefox";
  categories[2].title = "Safari";
  return modules;
}

// What a read-only open of the store in place says at its first read:
// SQLITE_READONLY_ROLLBACK when its journal is hot.
inline int readInPlace(const std::filesystem::path& store) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(store.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  privacy::SqliteHandle db(raw);
  sqlite3_extended_result_codes(db.get(), 1);
  return sqlite3_exec(db.get(), "select count(*) from visits;", nullptr, nullptr, nullptr);
}

}  // namespace privacytest
