// What the Duplicate and Similar scans say they could not read: the scanned
// folder itself, or folders below it. The scans run as nobody when the tests
// run as root, so the kernel's rules apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "scan_harness.h"
#include "support/act_as_nobody.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using duplicates::DuplicateService;
using duplicates::ScanOutcome;
using duplicates::SimilarService;

class UnreadableFolders : public duptest::ScanFixture {};

TEST_F(UnreadableFolders, AreNamedInTheScansOutcome) {
  struct Engine {
    const char* name;
    duptest::ScanEntry scan;
    int64_t module;
    std::function<void(std::string)> setPath;
    std::function<const ScanOutcome&()> outcome;
  };
  const std::vector<Engine> engines = {
      {"Duplicate", DuplicateService::scan, DuplicateService::moduleIndex, DuplicateService::setPath,
       DuplicateService::lastScan},
      {"Similar", SimilarService::scan, SimilarService::moduleIndex, SimilarService::setPath, SimilarService::lastScan},
  };
  struct Row {
    const char* name;
    std::function<void(const fs::path& root)> make;
    std::vector<std::string> unreadable;  // below the scanned folder; "." is the folder itself
  };
  const std::vector<Row> rows = {
      {"a missing folder", [](const fs::path& root) { fs::remove_all(root); }, {"."}},
      {"a locked folder", [](const fs::path& root) { fs::permissions(root, fs::perms::none); }, {"."}},
      {"locked folders below",
       [](const fs::path& root) {
         fs::create_directories(root / "open" / "locked");
         fs::create_directories(root / "shut");
         fs::permissions(root / "open" / "locked", fs::perms::none);
         fs::permissions(root / "shut", fs::perms::none);
       },
       {"open/locked", "shut"}},
      // After the others: an earlier scan's outcome does not stay.
      {"an empty folder", [](const fs::path&) {}, {}},
  };
  testsupport::TempDir tmp;
  fs::permissions(tmp.path(), fs::perms(0755));
  for (const Engine& engine : engines) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(engine.name) + ": " + row.name);
      const fs::path root = tmp.path() / "scan";
      if (fs::exists(root)) {
        fs::permissions(root, fs::perms::owner_all);
        for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
          if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0755));
        fs::remove_all(root);
      }
      fs::create_directories(root);
      fs::permissions(root, fs::perms(0755));
      row.make(root);
      engine.setPath(root.string());
      {
        testsupport::ActAsNobody nobody;
        const auto record = runScan(engine.scan, engine.module);
        EXPECT_EQ(record.doneCount, 1);
      }
      const ScanOutcome& outcome = engine.outcome();
      EXPECT_EQ(outcome.folder, root.string());
      std::vector<std::string> named;
      for (const auto& path : outcome.unreadable)
        named.push_back(path == root.string() ? "." : fs::path(path).lexically_relative(root).string());
      std::sort(named.begin(), named.end());
      EXPECT_EQ(named, row.unreadable);
      EXPECT_EQ(outcome.unreadableCount, row.unreadable.size());
      EXPECT_EQ(outcome.folderUnreadable(), row.unreadable == std::vector<std::string>{"."});
    }
  }
  fs::permissions(tmp.path() / "scan", fs::perms::owner_all);
}

}  // namespace
