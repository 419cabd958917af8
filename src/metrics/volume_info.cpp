#include "metrics/volume_info.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "metrics/host_root.h"
#include "model/app_module_service.h"
#include "model/folder_info_removal.h"
#include "platform/fs/url.h"

namespace metrics {
namespace host = ::platform::host;
namespace {

double fractionOf(int64_t bytes, int64_t capacity) {
  return capacity > 0 ? static_cast<double>(bytes) / static_cast<double>(capacity) : 0.0;
}

}  // namespace

std::string_view name(FileTypeName type) {
  switch (type) {
    case FileTypeName::Apps: return "Apps";
    case FileTypeName::Music: return "Music";
    case FileTypeName::Movie: return "Movie";
    case FileTypeName::Picture: return "Picture";
    case FileTypeName::Mail: return "Mail";
    case FileTypeName::IOS: return "iOS Backup";
    case FileTypeName::iCloud: return "iCloud";
    case FileTypeName::iTunes: return "iTunes";
    case FileTypeName::Document: return "Document";
    case FileTypeName::Other: return "Other";
    case FileTypeName::Available: return "Available";
    case FileTypeName::Calculating: return "Calculating";
  }
  return {};
}

FileType FileDistribution::other() const {
  int64_t rest = capacity;
  for (const auto& entry : distribution)
    if (entry.name != FileTypeName::Calculating && entry.name != FileTypeName::Other) rest -= entry.bytes;
  rest = std::max<int64_t>(rest, 0);
  return {FileTypeName::Other, rest, fractionOf(rest, capacity)};
}

VolumeInfo::VolumeInfo(host::MountedVolume volume, SpaceReader readSpace)
    : mountPoint_(std::move(volume.mountPoint)), readSpace_(std::move(readSpace)) {
  if (!readSpace_) readSpace_ = [](const std::string& mountPoint) { return host::readVolumeSpace(hostRoot(), mountPoint); };
  auto space = readSpace_(mountPoint_);
  if (!space.ok()) {
    std::fputs("Error in mount volumes\n", stderr);
    return;
  }
  name = volume.name;
  capacity = space.value.capacity;
  removable = volume.removable;
  available = space.value.available;
  isLocal = volume.local;
  fileDistribution = initDistributionWithCapacity(capacity, available);
  image = host::volumeIcon(volume);
}

VolumeInfo::VolumePtr VolumeInfo::make(host::MountedVolume volume, SpaceReader readSpace) {
  return VolumePtr(new VolumeInfo(std::move(volume), std::move(readSpace)));
}

std::vector<VolumeInfo::VolumePtr>& VolumeInfo::volumes() {
  static std::vector<VolumePtr> list;
  return list;
}

std::vector<VolumeInfo::VolumePtr> VolumeInfo::mountedVolumes() {
  std::vector<VolumePtr> list;
  for (auto& volume : host::readMountedVolumes(hostRoot()).value) list.push_back(make(std::move(volume)));
  return list;
}

VolumeInfo::VolumePtr VolumeInfo::getMainVolume() {
  auto& list = volumes();
  if (list.empty()) list = mountedVolumes();
  // Without a mount table, "/" is still there to be read.
  if (list.empty()) list.push_back(make({.mountPoint = "/", .name = "/", .device = {}, .fileSystem = {},
                                         .removable = false, .local = true}));
  return list.front();
}

FileDistribution VolumeInfo::initDistributionWithCapacity(int64_t capacity, int64_t available) {
  int64_t used = std::max<int64_t>(capacity - available, 0);
  return {capacity,
          available,
          {{FileTypeName::Calculating, used, fractionOf(used, capacity)},
           {FileTypeName::Available, available, fractionOf(available, capacity)}}};
}

std::optional<std::vector<FileType>> VolumeInfo::getDistribution() {
  if (!startCalculating) {
    calculatingDistributionForLocalVolume();
    startCalculating = true;
  }
  if (!fileDistribution) return std::nullopt;
  if (auto space = readSpace_(mountPoint_); space.ok()) {
    fileDistribution->available = space.value.available;
    for (auto& entry : fileDistribution->distribution)
      if (entry.name == FileTypeName::Available) entry.bytes = space.value.available;
    recalculateFileDistribution();
  }
  return fileDistribution->distribution;
}

void VolumeInfo::updateDistribution(FileTypeName kind, int64_t size) {
  if (!fileDistribution) return;
  auto& list = fileDistribution->distribution;
  double fraction = fractionOf(size, fileDistribution->capacity);
  auto found = std::find_if(list.begin(), list.end(), [kind](const FileType& e) { return e.name == kind; });
  if (found != list.end()) {
    found->bytes = size;
    found->percent = fraction;
    return;
  }
  list.push_back({kind, size, fraction});
  recalculateFileDistribution();
}

void VolumeInfo::recalculateFileDistribution() {
  if (!fileDistribution) return;
  auto& d = *fileDistribution;
  const size_t n = d.distribution.size();
  for (auto& entry : d.distribution) {
    if (entry.name == FileTypeName::Calculating || entry.name == FileTypeName::Other) {
      entry.bytes = d.other().bytes;
      if (n == calculateModule) entry.name = FileTypeName::Other;
    }
    entry.percent = fractionOf(entry.bytes, d.capacity);
  }
}

void VolumeInfo::calculatingDistributionForLocalVolume() {
  if (fileDistribution && fileDistribution->distribution.empty()) return;
  auto self = shared_from_this();
  model::FolderInfoRemoval::asyncGetFolderSize(
      ::platform::Url::fileURLWithPath(::platform::systemPath("/Applications"), true),
      [self](int64_t size) { self->doneApps(size); });
  model::FolderInfoRemoval::asyncGetFolderSize(
      ::platform::Url(model::AppModuleService::updateModuleURL("file://~/Library/Application%20Support/MobileSync/Backup/")),
      [self](int64_t size) { self->doneIOS(size); });
}

void VolumeInfo::doneApps(int64_t size) {
  std::printf("THE Apps SIZE IS %lld\n", static_cast<long long>(size));
  std::fflush(stdout);
  updateDistribution(FileTypeName::Apps, size);
}

void VolumeInfo::doneIOS(int64_t size) {
  std::printf("THE IOS SIZE IS %lld\n", static_cast<long long>(size));
  std::fflush(stdout);
  updateDistribution(FileTypeName::IOS, size);
}

}  // namespace metrics
