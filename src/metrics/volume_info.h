#pragma once
// The mounted volumes and the main volume's use by kind: free space, the
// applications folder, device backups and everything else.
//
// VolumeInfo is one mounted volume, shared by reference. The list of volumes
// is read once per run by getMainVolume() and kept (with its objects) until
// the process ends; the status pages and the Disk graph hold the same main
// volume. Its distribution starts as "Calculating" and "Available"; the first
// getDistribution() starts two folder sizings whose reports, on the main
// queue, fill in "Apps" and "iOS Backup" until "Calculating" becomes "Other".
// Every request re-reads the free space, so the parts keep adding up to the
// capacity. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/types.h"
#include "platform/host/host_volume.h"

namespace metrics {

enum class FileTypeName { Apps, Music, Movie, Picture, Mail, IOS, iCloud, iTunes, Document, Other, Available, Calculating };

// The display word: "iOS Backup" for IOS, the case name for every other.
std::string_view name(FileTypeName type);

struct FileType {
  FileTypeName name;
  int64_t bytes = 0;
  double percent = 0;  // of the volume's capacity, 0...1
  bool operator==(const FileType&) const = default;
};

struct FileDistribution {
  int64_t capacity = 0;
  int64_t available = 0;  // as last read
  std::vector<FileType> distribution;

  // What no other entry accounts for: the capacity less every entry but
  // "Calculating" and "Other" (the entry that shows this remainder), never
  // below 0. Named Other.
  FileType other() const;
};

class VolumeInfo : public std::enable_shared_from_this<VolumeInfo> {
 public:
  using VolumePtr = std::shared_ptr<VolumeInfo>;
  // Reads a volume's space; the default reads the host through statvfs.
  using SpaceReader = std::function<::platform::host::Reading<::platform::host::VolumeSpace>(const std::string&)>;

  // Reads the volume's space once. When that fails, "Error in mount volumes"
  // is logged and the object keeps its initial values, with no distribution.
  static VolumePtr make(::platform::host::MountedVolume volume, SpaceReader readSpace = {});
  virtual ~VolumeInfo() = default;

  // The volume mounted at "/", from the list built on the first call.
  static VolumePtr getMainVolume();
  // A new object per mounted volume, "/" first; empty when the mount table
  // cannot be read.
  static std::vector<VolumePtr> mountedVolumes();
  // The list getMainVolume() keeps. Main thread only.
  static std::vector<VolumePtr>& volumes();

  // "Calculating" (the used space) and "Available".
  static FileDistribution initDistributionWithCapacity(int64_t capacity, int64_t available);

  // A snapshot of the current list, nothing when the volume has none. The
  // first call starts the sizing. Re-reads the free space and brings
  // "Available" and the remainder up to date first.
  virtual std::optional<std::vector<FileType>> getDistribution();
  // Replaces the kind's entry in place, or appends it and recalculates.
  virtual void updateDistribution(FileTypeName name, int64_t size);
  // The remainder entry from other() ("Calculating" turns "Other" once the
  // list is complete) and every entry's fraction; 0 fractions for a capacity
  // of 0.
  virtual void recalculateFileDistribution();
  // Starts sizing the applications folder and the user's device backups.
  virtual void calculatingDistributionForLocalVolume();

  void doneApps(int64_t size);
  void doneIOS(int64_t size);

  std::optional<std::string> name;
  std::optional<std::string> volumeType;  // nothing sets it
  ::platform::IconRef image;              // empty: none
  int64_t capacity = 0;
  int64_t available = 0;  // when the object was built
  bool removable = false;
  std::optional<FileDistribution> fileDistribution;
  bool isLocal = true;
  bool startCalculating = false;
  static constexpr size_t calculateModule = 4;

 protected:
  VolumeInfo(::platform::host::MountedVolume volume, SpaceReader readSpace);

 private:
  std::string mountPoint_;
  SpaceReader readSpace_;
};

}  // namespace metrics
