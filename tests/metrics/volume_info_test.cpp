#include "metrics/volume_info.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "fixtures/host/host_fixtures.h"
#include "metrics/printed.h"
#include "platform/core/dispatch.h"
#include "support/temp_dir.h"

namespace {

using namespace metrics;
using K = FileTypeName;
using platform::host::Reading;
using platform::host::VolumeSpace;

// A volume whose space the test sets.
struct FakeSpace {
  std::shared_ptr<Reading<VolumeSpace>> space = std::make_shared<Reading<VolumeSpace>>();
  VolumeInfo::SpaceReader reader() const {
    return [space = space](const std::string&) { return *space; };
  }
  void set(int64_t capacity, int64_t available) { *space = {{capacity, available}, 0}; }
};

VolumeInfo::VolumePtr volumeWith(FakeSpace& fake, int64_t capacity, int64_t available) {
  fake.set(capacity, available);
  return VolumeInfo::make({.mountPoint = "/", .name = "/", .device = "/dev/sda1", .fileSystem = "ext4",
                           .removable = false, .local = true},
                          fake.reader());
}

std::vector<FileType> entries(std::initializer_list<FileType> list) { return list; }

// Runs the main queue until both sizings have reported.
std::vector<FileType> distributionAfterSizing(const VolumeInfo::VolumePtr& volume) {
  namespace dispatch = platform::dispatch;
  bool done = dispatch::runMainUntil([&] { return volume->fileDistribution->distribution.size() == 4; },
                                     std::chrono::seconds(10));
  EXPECT_TRUE(done);
  return *volume->getDistribution();
}

TEST(VolumeInfo, DisplayWords) {
  EXPECT_EQ(name(K::IOS), "iOS Backup");
  for (auto kind : {K::Apps, K::Music, K::Movie, K::Picture, K::Mail, K::iCloud, K::iTunes, K::Document, K::Other,
                    K::Available, K::Calculating})
    EXPECT_NE(name(kind), "iOS Backup");
  EXPECT_EQ(name(K::iTunes), "iTunes");
  EXPECT_EQ(name(K::Calculating), "Calculating");
}

TEST(VolumeInfo, WorkedExampleReportByReport) {
  FakeSpace fake;
  auto volume = volumeWith(fake, 500, 200);
  EXPECT_EQ(volume->fileDistribution->distribution,
            entries({{K::Calculating, 300, 0.6}, {K::Available, 200, 0.4}}));
  volume->updateDistribution(K::Apps, 40);
  EXPECT_EQ(volume->fileDistribution->distribution,
            entries({{K::Calculating, 260, 0.52}, {K::Available, 200, 0.4}, {K::Apps, 40, 0.08}}));
  volume->updateDistribution(K::IOS, 10);
  EXPECT_EQ(volume->fileDistribution->distribution,
            entries({{K::Other, 250, 0.5}, {K::Available, 200, 0.4}, {K::Apps, 40, 0.08}, {K::IOS, 10, 0.02}}));
  // A second report for a kind replaces it in place; the count stays.
  volume->updateDistribution(K::Apps, 50);
  EXPECT_EQ(volume->fileDistribution->distribution.size(), 4u);
  EXPECT_EQ(volume->fileDistribution->distribution[2], (FileType{K::Apps, 50, 0.1}));
}

TEST(VolumeInfo, RemainderNeverNegativeAndZeroCapacity) {
  FakeSpace fake;
  auto volume = volumeWith(fake, 500, 400);
  volume->updateDistribution(K::Apps, 80);
  volume->updateDistribution(K::IOS, 70);  // 150 measured, 100 used
  EXPECT_EQ(volume->fileDistribution->distribution.front(), (FileType{K::Other, 0, 0}));

  FakeSpace empty;
  auto zero = volumeWith(empty, 0, 0);
  zero->updateDistribution(K::Apps, 10);
  for (const auto& e : zero->fileDistribution->distribution) EXPECT_EQ(e.percent, 0) << name(e.name);
}

TEST(VolumeInfo, SizingFillsTheListAndFreeSpaceIsReadAgain) {
  testsupport::FakeSystem system;
  system.dir().writeFile("root/Applications/Editor.app/Contents/editor", std::string(40, 'x'));
  system.dir().writeFile("home/tester/Library/Application Support/MobileSync/Backup/phone/manifest",
                         std::string(10, 'x'));
  FakeSpace fake;
  auto volume = volumeWith(fake, 500, 200);

  EXPECT_EQ(*volume->getDistribution(), entries({{K::Calculating, 300, 0.6}, {K::Available, 200, 0.4}}));
  EXPECT_TRUE(volume->startCalculating);
  EXPECT_EQ(volume->getDistribution()->size(), 2u) << "no report is in before the main queue runs";

  std::string printed = metricstest::printedBy([&] {
    auto list = distributionAfterSizing(volume);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (FileType{K::Other, 250, 0.5}));
    EXPECT_EQ(list[1], (FileType{K::Available, 200, 0.4}));
    // Apps and iOS Backup in the order their sizings finished.
    auto apps = list[2].name == K::Apps ? list[2] : list[3];
    auto ios = list[2].name == K::Apps ? list[3] : list[2];
    EXPECT_EQ(apps, (FileType{K::Apps, 40, 0.08}));
    EXPECT_EQ(ios, (FileType{K::IOS, 10, 0.02}));
  });
  EXPECT_NE(printed.find("THE Apps SIZE IS 40\n"), std::string::npos);
  EXPECT_NE(printed.find("THE IOS SIZE IS 10\n"), std::string::npos);

  // The disk fills: Available and Other follow, and still add up.
  fake.set(500, 150);
  auto list = *volume->getDistribution();
  EXPECT_EQ(list[0], (FileType{K::Other, 300, 0.6}));
  EXPECT_EQ(list[1], (FileType{K::Available, 150, 0.3}));
  EXPECT_EQ(volume->available, 200) << "the figure read when the volume was built";
}

TEST(VolumeInfo, MissingBackupFolderStillCompletes) {
  testsupport::FakeSystem system;
  FakeSpace fake;
  auto volume = volumeWith(fake, 1000, 600);
  volume->getDistribution();
  auto list = distributionAfterSizing(volume);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], (FileType{K::Other, 400, 0.4}));
  for (size_t i = 2; i < 4; ++i) EXPECT_EQ(list[i].bytes, 0) << name(list[i].name);
}

TEST(VolumeInfo, UnreadableVolumeHasNoDistribution) {
  FakeSpace fake;
  *fake.space = {{}, EACCES};
  testing::internal::CaptureStderr();
  auto volume = VolumeInfo::make({.mountPoint = "/media/locked", .name = "locked", .device = "/dev/sdc1",
                                  .fileSystem = "ext4", .removable = true, .local = true},
                                 fake.reader());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in mount volumes\n");
  EXPECT_EQ(volume->capacity, 0);
  EXPECT_FALSE(volume->name);
  EXPECT_FALSE(volume->removable);
  EXPECT_TRUE(volume->image.empty());
  volume->startCalculating = true;  // keep the sizing out of this test
  EXPECT_FALSE(volume->getDistribution());
  // Reports find nothing to change.
  volume->updateDistribution(K::Apps, 10);
  volume->recalculateFileDistribution();
  EXPECT_FALSE(volume->fileDistribution);
}

TEST(VolumeInfo, MainVolumeIsTheRootAndIsKept) {
  hostfixtures::HostRoot root(hostfixtures::tree("laptop"));
  VolumeInfo::volumes().clear();
  // Only "/" exists below the recorded tree: the other three volumes are
  // listed without figures.
  testing::internal::CaptureStderr();
  auto main = VolumeInfo::getMainVolume();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in mount volumes\nError in mount volumes\nError in mount volumes\n");
  EXPECT_EQ(main, VolumeInfo::getMainVolume());
  EXPECT_EQ(main->name, "/");
  EXPECT_GT(main->capacity, 0);
  EXPECT_TRUE(main->fileDistribution);
  EXPECT_EQ(main->image.themeName, "drive-harddisk");
  ASSERT_EQ(VolumeInfo::volumes().size(), 4u);
  EXPECT_EQ(VolumeInfo::volumes()[2]->capacity, 0);
  EXPECT_FALSE(VolumeInfo::volumes()[2]->fileDistribution);
  VolumeInfo::volumes().clear();
}

}  // namespace
