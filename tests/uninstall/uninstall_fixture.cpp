/*
 * Builds real bundles and files below a temporary root and runs the uninstall scan against them.
 * Bundles are put together from the same file and folder helpers the tests use for leftovers. A
 * scan runs on a global queue while the test thread serves the main queue, and its callbacks fill
 * one shared record that is returned as a copy. Results live in the global module catalogue, which
 * is replaced before each test.
 */
#include "uninstall_fixture.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/dispatch.h"
#include "uninstall/uninstall_service.h"

namespace uninstalltest {
namespace stdfs = std::filesystem;
namespace plist = platform::plist;

void UninstallFixture::SetUp() {
  platform::dispatch::drainMain();  // this thread owns the main queue
  // Twelve default modules have no category list yet, so a test can tell an unset list from an
  // empty one. An index used with the catalogue must stay below twelve.
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(12));
  makeFolder(applications());
}

// Blocks still queued run now, while the fixture and its temporary folders exist.
void UninstallFixture::TearDown() { platform::dispatch::drainMain(); }

std::string UninstallFixture::makeBundle(const std::string& folder, const std::string& name,
                                         const BundleFields& fields) const {
  const std::string bundle = folder + "/" + name;
  plist::Dictionary info;
  if (fields.identifier) info.set("CFBundleIdentifier", *fields.identifier);
  if (fields.displayName) info.set("CFBundleDisplayName", *fields.displayName);
  makeFolder(bundle + "/Contents");
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(plist::writeFile(bundle + "/Contents/Info.plist", plist::Value(std::move(info)), fields.format));
  writeFile(bundle + "/Contents/MacOS/run", fields.payload);
  return bundle;
}

std::string UninstallFixture::writeFile(const std::string& path, size_t bytes) const {
  stdfs::create_directories(stdfs::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the full size is on disk when the
  // path is returned. An existing file is overwritten.
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  return path;
}

std::string UninstallFixture::makeFolder(const std::string& path) const {
  stdfs::create_directories(path);
  return path;
}

int64_t UninstallFixture::treeBytes(const std::string& folder) {
  int64_t total = 0;
  for (const auto& item : stdfs::recursive_directory_iterator(folder))
    if (item.is_regular_file()) total += static_cast<int64_t>(item.file_size());
  return total;
}

ScanRecord UninstallFixture::runScan() {
  // Shared with the callbacks, so a scan that outlasts the timeout below still writes to live
  // memory.
  auto record = std::make_shared<ScanRecord>();
  // Atomic because the worker sets it while the main thread reads it.
  auto returned = std::make_shared<std::atomic<bool>>(false);
  platform::dispatch::globalQueue()->async([record, returned] {
    uninstall::UninstallService::scan(
        [record](const std::string& text, int64_t bytes) {
          record->steps.push_back("progress " + text);
          record->texts.push_back(text);
          record->bytes.push_back(bytes);
        },
        [record](float percent) {
          record->steps.push_back("percent");
          record->percents.push_back(percent);
        },
        [record] {
          record->steps.push_back("done");
          ++record->doneCount;
          record->categories = model::AppModuleService::appModules()[uninstall::UninstallService::moduleIndex].categories;
        });
    *returned = true;
    platform::dispatch::mainQueue()->async([] {});  // wake the main loop to see it
  });
  // Waits for both, as done can run before or after scan() returns.
  EXPECT_TRUE(platform::dispatch::runMainUntil([&] { return record->doneCount > 0 && returned->load(); },
                                               std::chrono::seconds(60)));
  // Runs whatever was queued behind done, so a second done call would show up in doneCount.
  platform::dispatch::drainMain();
  return *record;
}

std::vector<model::Category>& UninstallFixture::moduleCategories(int64_t index) {
  auto& categories = model::AppModuleService::appModules()[static_cast<size_t>(index)].categories;
  // Gives callers a list to fill even when nothing has been stored yet.
  if (!categories) categories.emplace();
  return *categories;
}

// The pointer leads into the caller's vector and is valid only as long as that is unchanged. A
// miss records a failure but doesn't stop the test, so callers must check for null.
const model::Category* categoryFor(const std::vector<model::Category>& categories, const std::string& bundlePath) {
  for (const auto& category : categories)
    if (category.description == bundlePath) return &category;
  ADD_FAILURE() << "no category for " << bundlePath;
  return nullptr;
}

std::vector<std::string> leftoverPaths(const model::Category& category) {
  std::vector<std::string> paths;
  // Starts at 1 because the first entry is the bundle itself; an empty file list gives an empty
  // result.
  for (size_t i = 1; i < category.files.size(); ++i) paths.push_back(category.files[i]->url.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace uninstalltest
