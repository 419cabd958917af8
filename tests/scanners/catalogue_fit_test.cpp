// The shipped module catalogue gives the scanners what they read.
#include <gtest/gtest.h>

#include "model/catalogue_loader.h"
#include "scanner_harness.h"
#include "scanners/application_junk_service.h"
#include "scanners/extension_service.h"
#include "scanners/junk_file_service.h"
#include "scanners/large_and_old_file_service.h"

namespace {

using Strings = std::vector<std::string>;

class ShippedCatalogue : public scannertest::ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    std::string error;
    auto loaded = model::loadCatalogue(platform::Bundle(SWEEPORA_SOURCE_DIR "/resources"), "Sweepora", &error);
    ASSERT_TRUE(loaded) << error;
    modules = std::move(*loaded);
  }
  const std::vector<model::Category>& categories(int64_t moduleIndex) const {
    return modules.at(static_cast<size_t>(moduleIndex)).categories.value();
  }
  static Strings types(const std::vector<model::Category>& list) {
    Strings out;
    for (const auto& category : list) out.push_back(category.type);
    return out;
  }
  std::vector<model::Module> modules;
};

TEST_F(ShippedCatalogue, FitsTheScanners) {
  // Every Junk File category has somewhere to look.
  for (const auto& category : categories(scanners::JunkFileService::moduleIndex)) {
    SCOPED_TRACE(category.title);
    EXPECT_TRUE(!category.url.url.empty() || !category.urls.empty());
    // The deletable filter only applies to a list of locations.
    EXPECT_TRUE(category.type != "System_Cache" || !category.urls.empty());
  }

  const auto& clutter = categories(scanners::ApplicationJunkService::moduleIndex);
  EXPECT_EQ(types(clutter), (Strings{"Mail", "iTunes", "Localization"}));
  // The mail builder appends folder names to its store folder.
  EXPECT_TRUE(clutter[0].url.url.ends_with("/"));
  EXPECT_FALSE(clutter[1].url.url.empty());

  // The four categories in Kind order.
  Strings titles;
  for (const auto& category : categories(scanners::LargeAndOldFileService::moduleIndex))
    titles.push_back(category.title);
  EXPECT_EQ(titles, (Strings{"Over 100 MB", "5 MB to 100 MB", "Over a Year Old", "1 Month to 1 Year Old"}));

  for (const auto& category : categories(scanners::ExtensionService::moduleIndex)) {
    SCOPED_TRACE(category.title);
    EXPECT_TRUE(!category.url.url.empty() || !category.urls.empty());
  }
}

}  // namespace
