#pragma once
// The mounted volumes a user would call volumes, and their space.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "platform/host/host_read.h"

namespace platform::host {

struct MountedVolume {
  std::string mountPoint;  // "/", "/media/alex/USB STICK"
  std::string name;        // the mount point's last component; "/" for the root
  std::string device;      // the mount source: "/dev/nvme0n1p2", "server:/export"
  std::string fileSystem;  // "ext4", "nfs4", ...
  bool removable = false;  // the block device (or the disk holding the partition) says so
  bool local = true;       // false for network file systems
};

// The volumes in <root>/proc/self/mountinfo, the one mounted at "/" first and
// the rest in mount order. Hidden, as the system's own volumes and views of
// other volumes are:
//   - pseudo file systems (proc, sysfs, tmpfs, cgroup, overlay, ...): a mount
//     whose source is neither a device below /dev nor a network share;
//   - squashfs images (packaged applications) and the boot partitions
//     (/boot, /boot/..., /efi);
//   - bind mounts of a folder (the mount's root is not the file system's);
//   - a second mount of a device already listed.
// "/" is always listed, whatever backs it (a container's overlay too). A
// later mount on the same mount point replaces the earlier one.
Reading<std::vector<MountedVolume>> readMountedVolumes(const std::string& root);

// Total and available bytes (available to an unprivileged user), by statvfs.
struct VolumeSpace {
  int64_t capacity = 0;
  int64_t available = 0;
};

Reading<VolumeSpace> readVolumeSpace(const std::string& root, const std::string& mountPoint);

// The theme icon of the volume's kind: removable, network or fixed disk.
IconRef volumeIcon(const MountedVolume& volume);

}  // namespace platform::host
