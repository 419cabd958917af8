/*
 * One mutex guards both settings, so a snapshot reads folder and number with no write in between.
 */
#include "duplicates/scan_settings.h"

#include "platform/fs/system_path.h"

namespace duplicates {

ScanSettings::Snapshot ScanSettings::snapshot() const {
  std::lock_guard lock(mutex_);
  return {folder_ ? *folder_ : platform::homeDirectory() + folderBelowHome_, value_};
}

void ScanSettings::setFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

int64_t ScanSettings::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void ScanSettings::setValue(int64_t value) {
  std::lock_guard lock(mutex_);
  value_ = value;
}

void ScanSettings::reset() {
  std::lock_guard lock(mutex_);
  // Unset, not empty: snapshot() then builds the default again, whereas an empty string would be
  // returned as it is.
  folder_.reset();
  value_ = defaultValue_;
}

}  // namespace duplicates
