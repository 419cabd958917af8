#pragma once
// What the scanner tests share: a fake home and system root per test, a
// catalogue of twelve empty modules, a scan run the way an overview page runs
// it (on a global queue, the test thread as the main queue), files with a
// chosen size and age, and a way to run a test body as an unprivileged user.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/app_module_service.h"
#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "support/temp_dir.h"

namespace scannertest {

using ScanEntry =
    std::function<void(model::FolderInfo::ProgressHandler, model::FolderInfo::PercentHandler, std::function<void()>)>;

// Everything one scan told its page, in order.
struct ScanRecord {
  std::vector<std::pair<std::string, int64_t>> progress;
  std::vector<float> percents;
  int doneCount = 0;
  bool doneLast = false;  // nothing came after done
  bool offMainCall = false;
  // The module's categories when done was called.
  std::optional<std::vector<model::Category>> categories;

  // Added in order and in single precision, as a page adds them.
  float percentSum() const;
  std::vector<std::string> texts() const;
};

class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScanRecord runScan(const ScanEntry& scan, int64_t moduleIndex);
  void setCategories(int64_t moduleIndex, std::optional<std::vector<model::Category>> categories);
  // Fills the module's categories, runs its scan, and checks what every scan
  // owes its page: one `done`, after everything else, every call on the main
  // queue, and shares that add up to exactly 1.
  ScanRecord scanModule(const ScanEntry& scan, int64_t moduleIndex,
                        std::optional<std::vector<model::Category>> categories);

  // Paths below the fake home and system root.
  std::filesystem::path home(std::string_view relative = {}) const;
  std::filesystem::path root(std::string_view relative = {}) const;

  testsupport::FakeSystem system;
};

// A catalogue location as the loader makes it from its string
// ("file://~/x/" or a built-in "file:///var/x/").
model::FolderUrl location(const std::string& catalogueString);

// A regular file of `size` bytes (sparse: no disk used) last modified `age` ago.
void makeFile(const std::filesystem::path& path, int64_t size,
              std::chrono::system_clock::duration age = std::chrono::hours(1));
inline constexpr std::chrono::hours kDay{24};

// The names of a list of nodes, in order.
std::vector<std::string> names(const std::vector<model::FolderInfoPtr>& nodes);
// findex of each node is its position.
bool numberedInOrder(const std::vector<model::FolderInfoPtr>& nodes);

// For a test that depends on file rights (tests may run as root, who may do
// anything): true when the body should run here, in a process that acts as an
// unprivileged user. As root it runs the same test in a child process, which
// hands `fixture` (the test's temporary folder) to nobody and becomes nobody;
// it checks that the child passed and returns false.
bool runsUnprivileged(const std::filesystem::path& fixture);

}  // namespace scannertest
