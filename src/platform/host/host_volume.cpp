/*
 * Builds the list of mounted volumes from the mountinfo text and reads one volume's space. Each
 * line is parsed, filtered and then merged into the list by mount point and device. Names and
 * flags are filled in last, so sysfs is asked only about volumes that stayed listed. Nothing is
 * kept between calls, and a failure comes back as an error code beside an empty result.
 */
#include "platform/host/host_volume.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform::host {
namespace {

constexpr std::array<std::string_view, 14> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
    "glusterfs", "9p", "fuse.sshfs", "fuse.rclone", "davfs", "fuse.davfs2",
};

bool isNetwork(std::string_view fileSystem) {
  return std::find(kNetworkFileSystems.begin(), kNetworkFileSystems.end(), fileSystem) != kNetworkFileSystems.end();
}

bool isBootFolder(std::string_view mountPoint) {
  // The slash after "/boot" keeps a folder such as "/bootstrap" from matching.
  return mountPoint == "/boot" || mountPoint.rfind("/boot/", 0) == 0 || mountPoint == "/efi";
}

// mountinfo escapes blank, tab, line break and backslash as \ooo.
std::string unescape(std::string_view field) {
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // The size test keeps the three look-aheads inside the field; a backslash without three octal
    // digits after it is copied as it stands. For "\040" the sum is 0*64 + 4*8 + 0 = 32, a blank.
    if (field[i] == '\\' && field.size() - i >= 4 && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

std::string lastComponent(const std::string& mountPoint) {
  // Nothing follows the slash of "/", so the code below would return an empty name.
  if (mountPoint == "/") return mountPoint;
  auto slash = mountPoint.rfind('/');
  return slash == std::string::npos ? mountPoint : mountPoint.substr(slash + 1);
}

// A partition's folder lies inside its disk's, whose flag is the one that
// counts; sysfs resolves the "<major>:<minor>" link before "..".
bool isRemovable(const std::string& root, std::string_view device) {
  std::string folder = hostPath(root, "/sys/dev/block/") + std::string(device);
  bool partition = readHostFile(folder + "/partition").ok();
  auto flag = readHostFile(folder + (partition ? "/../removable" : "/removable"));
  // A flag that cannot be read counts as not removable.
  return flag.ok() && trimmed(flag.value) == "1";
}

struct MountLine {
  std::string device;  // "major:minor"
  std::string fsRoot;
  MountedVolume volume;
};

std::optional<MountLine> parseMountLine(std::string_view line) {
  auto w = words(line);
  auto dash = std::find(w.begin(), w.end(), std::string_view("-"));
  // The number of optional fields before the lone "-" varies, so the type and source are found
  // from the dash. Six words before it and two after keep w[4] and dash[2] in range.
  if (w.size() < 6 || dash == w.end() || w.end() - dash < 3 || dash - w.begin() < 6) return std::nullopt;
  MountLine m;
  m.device = std::string(w[2]);
  m.fsRoot = unescape(w[3]);
  m.volume.mountPoint = unescape(w[4]);
  m.volume.fileSystem = unescape(dash[1]);
  m.volume.device = unescape(dash[2]);
  return m;
}

bool isListed(const MountLine& m) {
  const auto& v = m.volume;
  if (v.mountPoint == "/") return true;
  // Tested before the network check, so a network mount of a subfolder is dropped too.
  if (m.fsRoot != "/") return false;
  if (isNetwork(v.fileSystem)) return true;
  return v.device.rfind("/dev/", 0) == 0 && v.fileSystem != "squashfs" && !isBootFolder(v.mountPoint);
}

}  // namespace

Reading<std::vector<MountedVolume>> readMountedVolumes(const std::string& root) {
  auto file = readHostFile(hostPath(root, "/proc/self/mountinfo"));
  if (!file.ok()) return {{}, file.error};
  std::vector<MountLine> listed;
  for (auto line : lines(file.value)) {
    auto m = parseMountLine(line);
    if (!m || !isListed(*m)) continue;
    // The mount point is compared before the device, so a later mount takes over the earlier one's
    // slot even if its device is listed elsewhere.
    auto samePoint = std::find_if(listed.begin(), listed.end(),
                                  [&](const MountLine& l) { return l.volume.mountPoint == m->volume.mountPoint; });
    if (samePoint != listed.end()) {
      *samePoint = std::move(*m);
      continue;
    }
    bool sameDevice = std::any_of(listed.begin(), listed.end(), [&](const MountLine& l) { return l.device == m->device; });
    // The root is exempt: with its device already listed at "/data", "/" still gets an entry.
    if (sameDevice && m->volume.mountPoint != "/") continue;
    listed.push_back(std::move(*m));
  }
  std::stable_partition(listed.begin(), listed.end(), [](const MountLine& l) { return l.volume.mountPoint == "/"; });

  std::vector<MountedVolume> volumes;
  for (auto& m : listed) {
    m.volume.name = lastComponent(m.volume.mountPoint);
    m.volume.local = !isNetwork(m.volume.fileSystem);
    m.volume.removable = m.volume.local && isRemovable(root, m.device);
    volumes.push_back(std::move(m.volume));
  }
  return {volumes, 0};
}

Reading<VolumeSpace> readVolumeSpace(const std::string& root, const std::string& mountPoint) {
  struct statvfs fs{};
  if (::statvfs(hostPath(root, mountPoint).c_str(), &fs) != 0) return {{}, errno};
  VolumeSpace space;
  // Both counts are in units of f_frsize. Casting before multiplying keeps the product in 64 bits:
  // 1000 blocks of 4096 bytes give 4096000.
  space.capacity = static_cast<int64_t>(fs.f_blocks) * static_cast<int64_t>(fs.f_frsize);
  space.available = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
  return {space, 0};
}

IconRef volumeIcon(const MountedVolume& volume) {
  if (volume.removable) return {.themeName = "drive-removable-media", .filePath = {}};
  if (!volume.local) return {.themeName = "folder-remote", .filePath = {}};
  return {.themeName = "drive-harddisk", .filePath = {}};
}

}  // namespace platform::host
