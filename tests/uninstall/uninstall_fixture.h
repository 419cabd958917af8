#pragma once
// A fake system for the uninstaller: applications folder, system and user
// Library folders and the shared folder below a temporary root, with helpers
// that make application bundles and run a scan the way the overview page
// does. The test thread owns the main queue and a catalogue of twelve empty
// modules.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "platform/resources/plist.h"
#include "support/temp_dir.h"

namespace uninstalltest {

struct BundleFields {
  std::optional<std::string> identifier = std::nullopt;
  std::optional<std::string> displayName = std::nullopt;
  platform::plist::Format format = platform::plist::Format::Xml;
  size_t payload = 0;  // bytes of the executable inside
};

struct ScanRecord {
  // In arrival order: "text" for a progress call, a number for an increment.
  std::vector<std::string> steps;
  std::vector<std::string> texts;
  std::vector<int64_t> bytes;
  std::vector<float> percents;
  int doneCount = 0;
  std::optional<std::vector<model::Category>> categories;  // as done saw them

  float percentSum() const {
    float sum = 0;
    for (float p : percents) sum += p;  // in order and in single precision, as a page adds them
    return sum;
  }
};

class UninstallFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string root() const { return system.root().string(); }
  std::string home() const { return system.home().string(); }
  std::string applications() const { return root() + "/Applications"; }

  // A bundle `folder`/`name` with Contents/Info.plist and an executable;
  // returns its path.
  std::string makeBundle(const std::string& folder, const std::string& name, const BundleFields& fields = {}) const;
  std::string makeApp(const std::string& name, const BundleFields& fields = {}) const {
    return makeBundle(applications(), name, fields);
  }
  // A file of `bytes` bytes (parents made); returns its path.
  std::string writeFile(const std::string& path, size_t bytes = 0) const;
  std::string makeFolder(const std::string& path) const;
  // Bytes of the regular files below a folder, hidden ones included.
  static int64_t treeBytes(const std::string& folder);

  // Runs UninstallService::scan on a global queue and the main queue until
  // done (and what was queued before it) has run.
  ScanRecord runScan();

  std::vector<model::Category>& moduleCategories(int64_t index);

  testsupport::FakeSystem system;
};

// A category by its bundle path; fails the test when there is none.
const model::Category* categoryFor(const std::vector<model::Category>& categories, const std::string& bundlePath);
// The paths of a category's files after the first (the leftovers), sorted.
std::vector<std::string> leftoverPaths(const model::Category& category);

}  // namespace uninstalltest
