// Resident size across repeated Duplicate scans of one folder, as the
// Duplicate page runs them: each scan publishes its groups over the last
// ones. A scan's memory must come back: every scan after the second should
// leave the resident size where the second left it.
//
//   sweepora_rescan_memory_bench [FOLDER] [--scans N]     (default /usr, 10)
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "duplicates/duplicate_service.h"
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"

namespace {

// The resident size in MB, from /proc/self/statm.
double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

size_t groupCount() {
  const auto* groups = model::AppModuleService::categories(duplicates::DuplicateService::moduleIndex);
  return groups ? groups->size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = "/usr";
  int scans = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--scans" && i + 1 < argc)
      scans = std::atoi(argv[++i]);
    else
      folder = argv[i];
  }
  if (scans < 2) scans = 2;

  // This thread is the main queue; an empty catalogue takes the results.
  platform::dispatch::drainMain();
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(12));
  duplicates::DuplicateService::setPath(folder);
  duplicates::DuplicateService::setSize(0);

  std::printf("Duplicate scans of %s\nbefore: %.0f MB\n", folder.c_str(), residentMB());
  double second = 0;
  double worst = 0;
  for (int scan = 1; scan <= scans; ++scan) {
    bool done = false;
    duplicates::DuplicateService::scan({}, {}, [&done] { done = true; });
    platform::dispatch::runMainUntil([&] { return done; }, std::chrono::hours(1));
    // Let the steps queued behind done (and the global queues) settle.
    platform::dispatch::runMainUntil({}, std::chrono::milliseconds(200));
    const double now = residentMB();
    std::printf("scan %2d: %.0f MB resident (%.1f MB allocated), %zu groups\n", scan, now,
                static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0), groupCount());
    std::fflush(stdout);
    if (scan == 2) second = now;
    if (scan > 2 && now - second > worst) worst = now - second;
  }
  const double growth = second > 0 ? 100.0 * worst / second : 0;
  std::printf("largest rise over scan 2: %.1f%% (%s)\n", growth, growth <= 10.0 ? "within 10%" : "OVER 10%");
  return growth <= 10.0 ? 0 : 1;
}
