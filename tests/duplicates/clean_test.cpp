/*
 * Scans scratch folders through the two services, checks entries in the shared module state, runs
 * the real clean and then looks at the disk to see what is left. The order is fixed: settings,
 * then the scan that fills the module's categories, then updateState to check an entry, then the
 * clean. A recorder stands in for the page that is told of the end.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cleaning/clean_protocol.h"
#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "scan_harness.h"
#include "support/clean_end_recorder.h"

namespace {

using duplicates::DuplicateService;
using duplicates::SimilarService;

using Page = testsupport::CleanEndRecorder;

class Clean : public duptest::ScanFixture {
 protected:
  // The clean ends asynchronously, so the main queue is run until the recorder has ended or 30
  // seconds have passed. A timeout only records a failure: the recorder's number is returned all
  // the same.
  int64_t clean(void (*entry)(std::shared_ptr<cleaning::CleanProtocol>)) {
    auto page = std::make_shared<Page>();
    entry(page);
    EXPECT_TRUE(platform::dispatch::runMainUntil([&] { return page->ended; }, std::chrono::seconds(30)));
    return page->number;
  }
};

TEST_F(Clean, RemovesTheCheckedCopyOnly) {
  const std::string root = path("scan");
  const auto a = write("scan/a", "same content");
  const auto b = write("scan/b", "same content");
  DuplicateService::setPath(root);
  DuplicateService::setSize(0);
  runScan(DuplicateService::scan, DuplicateService::moduleIndex);
  // Copies are listed greatest URL first: b, then a.
  model::AppModuleService::updateState(1, DuplicateService::moduleIndex, 0, 0, std::nullopt);

  EXPECT_EQ(clean(DuplicateService::cleanDuplicate), 1);
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
}

TEST_F(Clean, ThePlaceholderRemovesNothing) {
  // Run from a folder of our own: an entry made from an empty path would
  // name the current folder on some platforms.
  const auto here = std::filesystem::current_path();
  const auto cwd = std::filesystem::path(path("cwd"));
  std::filesystem::create_directories(cwd);
  write("cwd/keep", "x");
  std::filesystem::current_path(cwd);

  SimilarService::setPath(path("empty"));
  runScan(SimilarService::scan, SimilarService::moduleIndex);
  model::AppModuleService::updateState(1, SimilarService::moduleIndex, 0, -1, std::nullopt);
  const auto& categories = *model::AppModuleService::appModules()[SimilarService::moduleIndex].categories;
  ASSERT_EQ(categories.size(), 1u);
  // File index -1 addressed the whole category, so its one file must be checked too. Without this
  // the zero below could just mean that nothing was chosen.
  ASSERT_EQ(categories[0].files[0]->checked, 1);

  EXPECT_EQ(clean(SimilarService::cleanSimilar), 0);
  std::filesystem::current_path(here);
  EXPECT_TRUE(std::filesystem::exists(cwd / "keep"));
}

}  // namespace
