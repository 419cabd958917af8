#pragma once
// SystemStatusService is the System Status module's service: static members
// only, never instantiated. This part prepares what the System Status
// overview shows: the processor, memory and disk figure lists and the names
// of the machine's model. Main thread only.
#include <string>
#include <utility>
#include <vector>

namespace metrics {

// One slice of a status chart: its label and its size (the unit depends on
// the list).
struct Figure {
  std::string name;
  double size = 0;
  bool operator==(const Figure&) const = default;
};

class SystemStatusService {
 public:
  SystemStatusService() = delete;

  // "System", "User", "Idle", "Nice" in percent. One sampler serves every
  // call: the first gives the shares since boot, each later one the shares
  // since the call before, so the figures are live.
  static std::vector<Figure> getCPUInfo();
  // "Wired", "Active", "Inactive", "Compressed", "Free" in tenths of a
  // gigabyte of 1073741824 bytes.
  static std::vector<Figure> getMemoryInfo();
  // One pair per kind of use of the main volume, in percent of its capacity;
  // empty when the volume has no distribution.
  static std::vector<Figure> getDiskInfo();
  // (model name, marketing model name) from the bundle's machine attributes
  // table; "Unknown" for whatever the table does not say.
  static std::pair<std::string, std::string> getModelData();
};

}  // namespace metrics
