#include <gtest/gtest.h>

#include "fixtures/host/host_fixtures.h"
#include "metrics/system_status_service.h"
#include "metrics/volume_info.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"
#include "support/temp_dir.h"

namespace {

using metrics::Figure;
using metrics::SystemStatusService;
using metrics::VolumeInfo;
using hostfixtures::HostRoot;
using hostfixtures::tree;

std::vector<std::string> namesOf(const std::vector<Figure>& figures) {
  std::vector<std::string> names;
  for (const auto& f : figures) names.push_back(f.name);
  return names;
}

TEST(SystemStatusFigures, ProcessorFiguresAreLive) {
  testsupport::TempDir later;
  later.writeFile("proc/stat", "cpu  150100 10000 50000 750300 30000 5000 4000 1000 0 0\n");
  {
    HostRoot root(tree("laptop"));
    auto figures = SystemStatusService::getCPUInfo();
    EXPECT_EQ(namesOf(figures), (std::vector<std::string>{"System", "User", "Idle", "Nice"}));
  }
  HostRoot root(later.str());
  // Since the previous call: +100 user and +300 idle ticks.
  EXPECT_EQ(SystemStatusService::getCPUInfo(),
            (std::vector<Figure>{{"System", 0}, {"User", 25}, {"Idle", 75}, {"Nice", 0}}));
  // Nothing ticked since: zeros, never 0 / 0.
  EXPECT_EQ(SystemStatusService::getCPUInfo(),
            (std::vector<Figure>{{"System", 0}, {"User", 0}, {"Idle", 0}, {"Nice", 0}}));
}

TEST(SystemStatusFigures, MemoryInTenthsOfAGigabyte) {
  {
    HostRoot root(tree("laptop"));
    EXPECT_EQ(SystemStatusService::getMemoryInfo(),
              (std::vector<Figure>{{"Wired", 15}, {"Active", 50}, {"Inactive", 30}, {"Compressed", 5}, {"Free", 40}}));
  }
  HostRoot root(tree("desktop"));
  EXPECT_EQ(SystemStatusService::getMemoryInfo().front(), (Figure{"Wired", 20}));
}

TEST(SystemStatusFigures, DiskFiguresFillInAsTheSizingsReport) {
  testsupport::FakeSystem system;
  system.dir().writeFile("root/Applications/Tool/tool", std::string(250, 'x'));
  auto volume = VolumeInfo::make({.mountPoint = "/", .name = "/", .device = {}, .fileSystem = {}, .removable = false,
                                  .local = true},
                                 [](const std::string&) {
                                   return platform::host::Reading<platform::host::VolumeSpace>{{1000, 250}, 0};
                                 });
  VolumeInfo::volumes() = {volume};

  EXPECT_EQ(SystemStatusService::getDiskInfo(), (std::vector<Figure>{{"Calculating", 75}, {"Available", 25}}));
  ASSERT_TRUE(platform::dispatch::runMainUntil([&] { return volume->fileDistribution->distribution.size() == 4; },
                                               std::chrono::seconds(10)));
  auto figures = SystemStatusService::getDiskInfo();
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[0], (Figure{"Other", 50}));
  EXPECT_EQ(figures[1], (Figure{"Available", 25}));
  auto names = namesOf(figures);
  EXPECT_NE(std::find(names.begin(), names.end(), "iOS Backup"), names.end());
  EXPECT_NE(std::find(figures.begin(), figures.end(), Figure{"Apps", 25}), figures.end());

  VolumeInfo::volumes() = {};
  auto noDistribution = VolumeInfo::make({.mountPoint = "/", .name = "/", .device = {}, .fileSystem = {},
                                          .removable = false, .local = true},
                                         [](const std::string&) {
                                           return platform::host::Reading<platform::host::VolumeSpace>{{}, 5};
                                         });
  noDistribution->startCalculating = true;
  VolumeInfo::volumes() = {noDistribution};
  EXPECT_TRUE(SystemStatusService::getDiskInfo().empty());
  VolumeInfo::volumes().clear();
}

struct MainBundle {
  explicit MainBundle(const std::string& path) { platform::Bundle::setMainResourcePathForTesting(path); }
  ~MainBundle() { platform::Bundle::setMainResourcePathForTesting(""); }
};

TEST(SystemStatusFigures, ModelNamesFromTheMachineTable) {
  MainBundle bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources");
  struct Case {
    const char* tree;
    std::pair<std::string, std::string> names;
  } cases[] = {
      {"laptop", {"XPS 13", "XPS 13 (9310, 2020)"}},
      {"desktop", {"OptiPlex", "OptiPlex 7090 (2021)"}},
      {"hot", {"", ""}},  // "To Be Filled By O.E.M." is nobody's model: no names to show
  };
  for (const auto& c : cases) {
    HostRoot root(tree(c.tree));
    EXPECT_EQ(SystemStatusService::getModelData(), c.names) << c.tree;
  }
}

TEST(SystemStatusFigures, ModelNamesForOddTableRows) {
  testsupport::TempDir dir;
  dir.writeFile("sys/class/dmi/id/product_name", "Half Named\n");
  namespace plist = platform::plist;
  plist::Dictionary table{
      {"Half Named", plist::Dictionary{{"_LOCALIZABLE_", plist::Dictionary{{"model", "Half"}}}}},
      {"Not A Dictionary", "text"},
  };
  dir.makeDir("bundle");
  ASSERT_TRUE(plist::writeFile(dir.str() + "/bundle/SIMachineAttributes.plist", table, plist::Format::Xml));
  MainBundle bundle(dir.str() + "/bundle");
  {
    HostRoot root(dir.str());
    EXPECT_EQ(SystemStatusService::getModelData(), (std::pair<std::string, std::string>{"Half", "Unknown"}));
  }
  dir.writeFile("sys/class/dmi/id/product_name", "Not A Dictionary\n");
  HostRoot root(dir.str());
  EXPECT_EQ(SystemStatusService::getModelData(), (std::pair<std::string, std::string>{"Not A Dictionary", ""}));
}

// A model the machine table does not list is named by its maker's firmware.
TEST(SystemStatusFigures, ModelNamesFromTheFirmwareForUnlistedMachines) {
  MainBundle bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources");
  struct Case {
    const char* vendor;
    const char* product;
    const char* version;
    std::pair<std::string, std::string> names;
  } cases[] = {
      {"LENOVO", "20XW0055GE", "ThinkPad X1 Carbon Gen 9", {"LENOVO 20XW0055GE", "ThinkPad X1 Carbon Gen 9"}},
      {"Acme", "Notebook 7 (2023)", "A6", {"Acme Notebook 7 (2023)", "A6"}},
      {"HP", "HP EliteBook 840 G8", nullptr, {"HP EliteBook 840 G8", ""}},  // the vendor once
      {"Example Systems", "Tower 5 (2024)", "Rev B", {"Example Systems Tower 5 (2024)", "Rev B"}},
      {"System manufacturer", "System Product Name", "System Version", {"", ""}},
      {nullptr, nullptr, nullptr, {"", ""}},  // no DMI table at all
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    dir.makeDir("sys");
    if (c.vendor) dir.writeFile("sys/class/dmi/id/sys_vendor", std::string(c.vendor) + "\n");
    if (c.product) dir.writeFile("sys/class/dmi/id/product_name", std::string(c.product) + "\n");
    if (c.version) dir.writeFile("sys/class/dmi/id/product_version", std::string(c.version) + "\n");
    HostRoot root(dir.str());
    EXPECT_EQ(SystemStatusService::getModelData(), c.names) << (c.product ? c.product : "(none)");
  }
}

TEST(SystemStatusFigures, EveryMachineTableRowHasBothNames) {
  auto table = platform::plist::readFile(std::string(SWEEPORA_SOURCE_DIR) + "/resources/SIMachineAttributes.plist");
  ASSERT_TRUE(table && table->dictionary());
  EXPECT_GE(table->dictionary()->size(), 1u);
  for (const auto& [identifier, value] : *table->dictionary()) {
    SCOPED_TRACE(identifier);
    const auto* texts = value.dictionary() ? value.dictionary()->dictionary("_LOCALIZABLE_") : nullptr;
    ASSERT_TRUE(texts);
    EXPECT_TRUE(texts->string("model") && !texts->string("model")->empty());
    EXPECT_TRUE(texts->string("marketingModel") && !texts->string("marketingModel")->empty());
  }
}

}  // namespace
