// The per-module scan states, the entry through which every module scan
// starts, and the scan of all modules.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

#include "metrics/scan_all_modules.h"
#include "metrics/system_status_service.h"
#include "model/page_table.h"
#include "platform/core/dispatch.h"

namespace metrics {
namespace {

using ModuleScanStart = SystemStatusService::ModuleScanStart;

// The pages write the scan states on the main queue and the scan of all
// modules copies them there, so a data race would be a page bug.
void requireMainQueue(const char* what) {
#ifndef NDEBUG
  if (platform::dispatch::isMainThread()) return;
  std::fprintf(stderr,
               "SystemStatusService::%s used off the main queue (tests: call "
               "platform::dispatch::drainMain() first)\n",
               what);
  std::abort();
#else
  (void)what;
#endif
}

// Main queue only.
std::optional<SystemStatusService::ScanDict> gScanDict;
int64_t gScanStatus = 0;

// What runs. Module scans start on background queues and end on the main
// queue, so this is shared across threads.
struct Registry {
  std::mutex mutex;
  std::optional<SystemStatusService::ModuleScans> scans;  // the product's until a test replaces it
  // Module index -> the done handlers waiting for its running scan, the
  // starter's first.
  std::map<int64_t, std::vector<SystemStatusService::ModuleDone>> running;
  bool allRunning = false;
  size_t allPending = 0;  // modules of the scan of all modules whose done is not back

  const SystemStatusService::ModuleScans& scansLocked() {
    if (!scans) scans = productModuleScans();
    return *scans;
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

SystemStatusService::ScanDict initialScanDict() {
  return {{"Junk File", 0}, {"Clutter", 0},   {"LargeAndOld File", 0}, {"Duplicate", 0},
          {"Similar", 0},   {"Uninstall", 0}, {"Extensions", 0},       {"Privacy", 0}};
}

size_t sidebarRank(std::string_view name) {
  const auto& modules = model::module_index::kModules;
  for (size_t i = 0; i < modules.size(); ++i)
    if (modules[i].name == name) return i;
  return modules.size();
}

// A module's scan has ended: everyone waiting for it hears so, then its pages.
void finishModule(int64_t moduleIndex) {
  std::vector<SystemStatusService::ModuleDone> waiting;
  {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.running.find(moduleIndex);
    if (it == reg.running.end()) return;  // a second done from the same scan
    waiting = std::move(it->second);
    reg.running.erase(it);
  }
  for (const auto& done : waiting)
    if (done) done();
  SystemStatusService::scanResults().post(model::PageTable::viewNumberConvertViewName(moduleIndex));
}

ModuleScanStart startModule(int64_t moduleIndex, const SystemStatusService::ModuleScan& run,
                            SystemStatusService::Progress progress, SystemStatusService::ModulePercent showPercent,
                            SystemStatusService::ModuleDone done) {
  {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto [it, fresh] = reg.running.try_emplace(moduleIndex);
    it->second.push_back(std::move(done));
    if (!fresh) return ModuleScanStart::joined;
  }
  run(std::move(progress), std::move(showPercent), [moduleIndex] { finishModule(moduleIndex); });
  return ModuleScanStart::started;
}

// The module's increments, tagged with its index.
SystemStatusService::ModulePercent percent(int64_t moduleIndex, SystemStatusService::ShowPercent showPercent) {
  return [moduleIndex, showPercent = std::move(showPercent)](float increment) {
    if (showPercent) showPercent(increment, moduleIndex);
  };
}

// The module's end, tagged with its index. The scan of all modules stops
// running before the caller hears of its last module, so that handler may
// start the next one.
SystemStatusService::ModuleDone scanDone(int64_t moduleIndex, SystemStatusService::Done done) {
  return [moduleIndex, done = std::move(done)] {
    {
      Registry& reg = registry();
      std::lock_guard lock(reg.mutex);
      if (reg.allPending > 0 && --reg.allPending == 0) reg.allRunning = false;
    }
    if (done) done(moduleIndex);
  };
}

}  // namespace

bool SystemStatusService::SidebarOrder::operator()(std::string_view a, std::string_view b) const {
  const size_t rankA = sidebarRank(a);
  const size_t rankB = sidebarRank(b);
  return rankA != rankB ? rankA < rankB : a < b;
}

SystemStatusService::ScanDict& SystemStatusService::scanDict() {
  requireMainQueue("scanDict");
  if (!gScanDict) gScanDict = initialScanDict();
  return *gScanDict;
}

int64_t& SystemStatusService::scanStatus() {
  requireMainQueue("scanStatus");
  return gScanStatus;
}

SystemStatusService::ModuleScanStart SystemStatusService::scanModule(int64_t moduleIndex, Progress progress,
                                                                     ModulePercent showPercent, ModuleDone done) {
  ModuleScan run;
  {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto& scans = reg.scansLocked();
    auto it = scans.find(moduleIndex);
    if (it == scans.end() || !it->second) return ModuleScanStart::none;
    run = it->second;
  }
  return startModule(moduleIndex, run, std::move(progress), std::move(showPercent), std::move(done));
}

bool SystemStatusService::isScanning(int64_t moduleIndex) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.running.contains(moduleIndex);
}

platform::NotificationCenter& SystemStatusService::scanResults() {
  static platform::NotificationCenter center;
  return center;
}

bool SystemStatusService::scan(Progress progress, ShowPercent showPercent, Done done) {
  requireMainQueue("scan");
  // The task walks this copy: pages go on writing the table meanwhile.
  const ScanDict names = scanDict();

  std::vector<std::pair<int64_t, ModuleScan>> walk;
  {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (reg.allRunning) return false;
    const auto& scans = reg.scansLocked();
    for (const auto& entry : names) {
      auto it = scans.find(model::PageTable::viewNameConvertViewNumber(entry.first));
      if (it != scans.end() && it->second) walk.emplace_back(*it);
    }
    if (walk.empty()) return true;
    reg.allRunning = true;
    reg.allPending = walk.size();
  }

  platform::dispatch::globalQueue()->async([walk = std::move(walk), progress = std::move(progress),
                                            showPercent = std::move(showPercent), done = std::move(done)] {
    for (const auto& [moduleIndex, run] : walk)
      startModule(moduleIndex, run, progress, percent(moduleIndex, showPercent), scanDone(moduleIndex, done));
  });
  return true;
}

bool SystemStatusService::isScanningAll() {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.allRunning;
}

void SystemStatusService::setModuleScansForTesting(ModuleScans scans) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.scans = std::move(scans);
}

void SystemStatusService::resetForTesting() {
  requireMainQueue("resetForTesting");
  gScanDict.reset();
  gScanStatus = 0;
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.scans.reset();
  reg.running.clear();
  reg.allRunning = false;
  reg.allPending = 0;
}

}  // namespace metrics
