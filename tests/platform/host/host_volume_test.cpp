/*
 * Checks which mounts are reported as volumes, how much space they have and which icon stands for
 * them. The mount tables come from prepared trees or from a mountinfo text written into a
 * temporary folder, and expectVolumes compares the result with the expected rows in order. Space
 * is the exception: it is asked of the real file system that holds the temporary folder.
 */
#include "platform/host/host_volume.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "fixtures/host/host_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::host;
using hostfixtures::tree;

// The columns of MountedVolume that the tests compare. The name is the last part of the mount
// point, or "/" for the root itself.
struct Listed {
  std::string mountPoint, name, device, fileSystem;
  bool removable, local;
};

void expectVolumes(const std::vector<MountedVolume>& got, const std::vector<Listed>& want) {
  // An unequal count ends the comparison, because the loop indexes both lists by the same i.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].mountPoint);
    EXPECT_EQ(got[i].mountPoint, want[i].mountPoint);
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].device, want[i].device);
    EXPECT_EQ(got[i].fileSystem, want[i].fileSystem);
    EXPECT_EQ(got[i].removable, want[i].removable);
    EXPECT_EQ(got[i].local, want[i].local);
  }
}

TEST(HostVolume, LaptopListsWhatAUserCallsVolumes) {
  // Hidden: proc, sysfs, devtmpfs, devpts, tmpfs (no device), /boot/efi, a
  // squashfs image, a bind mount of /home's folder, /home mounted again.
  auto volumes = readMountedVolumes(tree("laptop"));
  // An ASSERT inside expectVolumes would only leave that helper, so success is asserted here
  // first.
  ASSERT_TRUE(volumes.ok());
  expectVolumes(volumes.value, {
                                   {"/", "/", "/dev/nvme0n1p2", "ext4", false, true},
                                   {"/home", "home", "/dev/nvme0n1p3", "ext4", false, true},
                                   {"/media/alex/USB STICK", "USB STICK", "/dev/sdb1", "vfat", true, true},
                                   {"/mnt/nas", "nas", "nas.local:/export", "nfs4", false, false},
                               });
}

TEST(HostVolume, DesktopOnBtrfsSubvolumes) {
  // "/" is a subvolume (its root is "/@") and stays; /home is another
  // subvolume of the same file system and a container's overlay is hidden.
  auto volumes = readMountedVolumes(tree("desktop"));
  ASSERT_TRUE(volumes.ok());
  expectVolumes(volumes.value, {
                                   {"/", "/", "/dev/sda2", "btrfs", false, true},
                                   {"/data", "data", "/dev/sdb1", "ext4", false, true},
                               });
}

TEST(HostVolume, RootFirstAndTheTopMountWins) {
  testsupport::TempDir dir;
  // The root is listed second but must come out first. Mount 12 covers mount 10 on /srv, so sda2
  // is reported and sda1 is not. The overlay stays because it is the root, and the garbage line is
  // skipped without failing the read.
  dir.writeFile("proc/self/mountinfo",
                "10 1 8:1 / /srv rw - ext4 /dev/sda1 rw\n"
                "11 1 0:40 / / rw - overlay overlay rw\n"
                "12 10 8:2 / /srv rw - xfs /dev/sda2 rw\n"
                "garbage line\n");
  auto volumes = readMountedVolumes(dir.str());
  ASSERT_TRUE(volumes.ok());
  expectVolumes(volumes.value, {
                                   {"/", "/", "overlay", "overlay", false, true},
                                   {"/srv", "srv", "/dev/sda2", "xfs", false, true},
                               });
  // This tree has no mount table, which is an error and not an empty list.
  EXPECT_EQ(readMountedVolumes(tree("hot")).error, ENOENT);
}

TEST(HostVolume, SpaceAndIcons) {
  testsupport::TempDir dir;
  auto space = readVolumeSpace(dir.str(), "/");
  ASSERT_TRUE(space.ok());
  // The numbers belong to the machine running the test, so only their relation can be checked.
  EXPECT_GT(space.value.capacity, 0);
  EXPECT_LE(space.value.available, space.value.capacity);
  EXPECT_EQ(readVolumeSpace(dir.str(), "/not/mounted").error, ENOENT);

  // Each of the other two differs from the untouched volume by a single flag, so each icon follows
  // from that flag alone.
  MountedVolume fixed, stick, share;
  stick.removable = true;
  share.local = false;
  EXPECT_EQ(volumeIcon(fixed).themeName, "drive-harddisk");
  EXPECT_EQ(volumeIcon(stick).themeName, "drive-removable-media");
  EXPECT_EQ(volumeIcon(share).themeName, "folder-remote");
}

}  // namespace
