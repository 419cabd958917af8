#pragma once
// Runs a Duplicate or Similar scan the way a page does and records what it
// reports. The test thread becomes the main queue and holds an empty
// catalogue of twelve modules; the home folder is a temporary one.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/folder_info.h"
#include "platform/core/dispatch.h"
#include "support/temp_dir.h"

namespace duptest {

struct ScanRecord {
  std::vector<std::string> texts;
  std::vector<float> percents;
  int doneCount = 0;
  // The module's categories at the moment done was called.
  std::optional<std::vector<model::Category>> categories;

  float percentSum() const {
    float sum = 0;
    for (float p : percents) sum += p;  // in order and in single precision, as a page adds them
    return sum;
  }
  bool sawText(const std::string& text) const;
};

using ScanEntry = std::function<void(model::FolderInfo::ProgressHandler, model::FolderInfo::PercentHandler,
                                     std::function<void()>)>;

class ScanFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Calls the scan on a background queue, like the overview page, and runs
  // the main queue until done (and everything queued before it) has run.
  ScanRecord runScan(const ScanEntry& scan, int64_t moduleIndex);

  std::string path(const std::string& relative) const { return (system.dir().path() / relative).string(); }
  std::string write(const std::string& relative, const std::string& content) const {
    return system.dir().writeFile(relative, content).string();
  }

  testsupport::FakeSystem system;
};

// Groups as sorted lists of file names relative to `root`, sorted by first.
std::vector<std::vector<std::string>> groupNames(const std::vector<model::Category>& groups,
                                                 const std::string& root);

}  // namespace duptest
