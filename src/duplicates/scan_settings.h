#pragma once
// ScanSettings: what a Duplicate or Similar scan is set to: the folder to
// scan (a folder below the home folder until the pages set one) and one
// number (the Duplicate minimum size in KiB, the Similar threshold). Each
// service keeps one for the life of the process; the pages write it from the
// main queue and a scan takes one snapshot at its start, so a change during a
// scan affects only later scans. Any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace duplicates {

class ScanSettings {
 public:
  ScanSettings(std::string folderBelowHome, int64_t defaultValue)
      : folderBelowHome_(std::move(folderBelowHome)), defaultValue_(defaultValue), value_(defaultValue) {}

  struct Snapshot {
    std::string folder;
    int64_t value;
  };
  Snapshot snapshot() const;

  std::string folder() const { return snapshot().folder; }
  void setFolder(std::string folder);
  int64_t value() const;
  void setValue(int64_t value);
  // Back to the defaults. Tests only.
  void reset();

 private:
  const std::string folderBelowHome_;  // "/Documents", "/Desktop"
  const int64_t defaultValue_;
  mutable std::mutex mutex_;
  std::optional<std::string> folder_;  // unset: the default below the home folder
  int64_t value_;
};

}  // namespace duplicates
