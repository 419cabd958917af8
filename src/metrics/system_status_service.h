#pragma once
// SystemStatusService is the System Status module's service: static members
// only, never instantiated. This part prepares what the System Status
// overview shows: the processor, memory and disk figure lists and the names
// of the machine's model. Main thread only.
//
// It also holds the per-module scan states every module page shares and the
// one entry through which every module scan starts (scan_all.cpp): the entry
// keeps the set of module scans really running, from their start to their
// done, so a module is never scanned twice at once. The scan of all modules
// goes through it too and is refused while another one runs. The service
// never writes scanDict() or scanStatus(); the pages do.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/module_index.h"
#include "platform/core/notification_center.h"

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
  // table, "Unknown" for whatever a listed row does not say; for a model the
  // table does not list, the firmware's names (vendor and product, product
  // version), empty where it gives none, so the page shows nothing.
  static std::pair<std::string, std::string> getModelData();

  // ---- Scan states and the scan of all modules ----

  static constexpr int64_t moduleIndex = model::module_index::kSystemStatus;

  // Keeps the scan states in sidebar order (Junk File first, Privacy last),
  // names that are no module after them in name order.
  struct SidebarOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Module page name -> 0 not scanned in this run, 1 a scan is running, -1
  // its results are ready.
  using ScanDict = std::map<std::string, int64_t, SidebarOrder>;

  // Created on first use with "Junk File", "Clutter", "LargeAndOld File",
  // "Duplicate", "Similar", "Uninstall", "Extensions" and "Privacy", all 0.
  // Main queue only (debug builds abort elsewhere).
  static ScanDict& scanDict();
  // 0 no scan of all modules started in this run, 1 one is running, -1 the
  // last module of the latest one has ended (not each module: Re-Scan waits
  // for the whole run). Written by the scan-all page only. Main queue only.
  static int64_t& scanStatus();

  using Progress = std::function<void(const std::string& text, int64_t bytes)>;
  using ModulePercent = std::function<void(float increment)>;
  using ModuleDone = std::function<void()>;
  // A module service's scan(progress:showPercent:done:).
  using ModuleScan = std::function<void(Progress, ModulePercent, ModuleDone)>;

  enum class ModuleScanStart {
    started,  // the module's scan ran on the calling thread
    joined,   // one was running: done will come with its end
    none,     // the index names no scanning module: nothing will come
  };
  // The entry through which every module scan starts. Call it on a
  // background queue: a new scan runs on the calling thread and this returns
  // when the service's scan returns (Duplicate, Similar and Uninstall before
  // their work ends). The callbacks come on the main queue; done once, at the
  // end of the scan that runs (the one already running when joined, whose
  // progress and increments go to the caller that started it).
  static ModuleScanStart scanModule(int64_t moduleIndex, Progress progress, ModulePercent showPercent, ModuleDone done);
  // Whether a scan of the module is running. Any thread.
  static bool isScanning(int64_t moduleIndex);

  // Posted on the main queue when a module scan has ended, after every done
  // handler of it: the notification's name is the module's page name
  // ("Junk File"), so a module's pages observe their own name.
  static platform::NotificationCenter& scanResults();

  using ShowPercent = std::function<void(float increment, int64_t moduleIndex)>;
  using Done = std::function<void(int64_t moduleIndex)>;
  // The scan of all modules. Call on the main queue: takes a copy of
  // scanDict() and, in one global-queue task, starts the scan of every module
  // it names, in its order and whatever its state, through scanModule(); a
  // module already running is not started again, its done is passed on.
  // progress comes as the module sends it; showPercent and done carry the
  // module's index. False, and no callback, while a scan of all modules runs:
  // one runs until the done of every module it met is back. Returns at once.
  static bool scan(Progress progress, ShowPercent showPercent, Done done);
  // Any thread.
  static bool isScanningAll();

  // Test seams (main queue, with no scan running): replace the module index
  // -> scan table, or go back to the product's services, a fresh scanDict()
  // and scanStatus() 0.
  using ModuleScans = std::map<int64_t, ModuleScan>;
  static void setModuleScansForTesting(ModuleScans scans);
  static void resetForTesting();
};

}  // namespace metrics
