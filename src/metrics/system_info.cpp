// Processor and memory figures of System.
#include "metrics/system_info.h"

#include <string>

#include "metrics/host_root.h"
#include "metrics/sampler_log.h"
#include "platform/host/host_load.h"
#include "platform/host/host_memory.h"
#include "platform/host/host_process.h"

namespace metrics {
namespace host = ::platform::host;
namespace {

constexpr double kGigabyte = 1073741824.0;

void printQueryError(const char* query, int error) {
  printSamplerLine("ERROR", __FILE__, std::string(query) + " - kern_result_t = " + std::to_string(error));
}

// Prints the error line of a failed query and passes the reading on.
template <class T>
host::Reading<T> reported(host::Reading<T> reading, const char* query) {
  if (!reading.ok()) printQueryError(query, reading.error);
  return reading;
}

// The host records, each read whole at the moment of the query.
host::Reading<host::CpuTicks> hostCPULoadInfo() {
  return reported(host::readCpuTicks(hostRoot()), "hostCPULoadInfo()");
}

struct HostBasicInfo {
  int64_t physicalCpu = 0;
  int64_t logicalCpu = 0;
  uint64_t maxMem = 0;
};

HostBasicInfo hostBasicInfo() {
  std::string root = hostRoot();
  auto cpus = host::readCpuCounts(root);
  auto memory = host::readInstalledMemory(root);
  if (int error = cpus.ok() ? memory.error : cpus.error; error != 0) printQueryError("hostBasicInfo()", error);
  return {cpus.value.physical, cpus.value.logical, memory.value};
}

host::Reading<host::HostLoad> hostLoadInfo() { return reported(host::readHostLoad(hostRoot()), "hostLoadInfo()"); }

host::Reading<host::MemoryClasses> VMStatistics64() {
  return reported(host::readMemoryClasses(hostRoot()), "VMStatistics64()");
}

System::ProcessCounts processorLoadInfo() {
  std::string root = hostRoot();
  auto pids = reported(host::readProcessIds(root), "processorLoadInfo()");
  System::ProcessCounts counts;
  for (int64_t pid : pids.value) {
    auto process = host::readProcess(root, pid);
    if (!process.ok()) continue;  // gone since the listing
    ++counts.processCount;
    counts.threadCount += process.value.threads;
  }
  return counts;
}

}  // namespace

double System::rawValue(Unit unit) {
  switch (unit) {
    case Unit::Byte: return 1;
    case Unit::Kilobyte: return 1024;
    case Unit::Megabyte: return 1048576;
    case Unit::Gigabyte: return kGigabyte;
  }
  return 1;
}

std::optional<System::Unit> System::unitFromRawValue(double raw) {
  for (Unit unit : {Unit::Byte, Unit::Kilobyte, Unit::Megabyte, Unit::Gigabyte})
    if (rawValue(unit) == raw) return unit;
  return std::nullopt;
}

System::CPUUsage System::usageCPU() {
  auto sample = hostCPULoadInfo();
  if (!sample.ok()) return {};
  const auto& now = sample.value;
  auto since = [](uint64_t current, uint64_t previous) {
    return static_cast<double>(current >= previous ? current - previous : 0);
  };
  double system = since(now.system, loadPrevious.system);
  double user = since(now.user, loadPrevious.user);
  double idle = since(now.idle, loadPrevious.idle);
  double nice = since(now.nice, loadPrevious.nice);
  loadPrevious = now;

  CPUUsage usage;
  usage.total = system + user + nice + idle;
  if (usage.total == 0) return usage;
  usage.system = system / usage.total * 100;
  usage.user = user / usage.total * 100;
  usage.idle = idle / usage.total * 100;
  usage.nice = nice / usage.total * 100;
  return usage;
}

int64_t System::physicalCores() { return hostBasicInfo().physicalCpu; }

int64_t System::logicalCores() { return hostBasicInfo().logicalCpu; }

double System::physicalMemory(Unit unit) { return static_cast<double>(hostBasicInfo().maxMem) / rawValue(unit); }

System::MemoryUsage System::memoryUsage() {
  const auto m = VMStatistics64().value;
  auto gigabytes = [](uint64_t bytes) { return static_cast<double>(bytes) / kGigabyte; };
  return {gigabytes(m.free), gigabytes(m.active), gigabytes(m.inactive), gigabytes(m.wired), gigabytes(m.compressed)};
}

std::array<double, 3> System::loadAverage(LOAD_AVG type) {
  if (type == LOAD_AVG::SHORT) return hostLoadInfo().value.loadAverage;
  // Like the load-average call, a failure leaves the zeros without a word.
  return host::readLoadAverages(hostRoot()).value;
}

std::array<double, 3> System::machFactor() { return hostLoadInfo().value.machFactor; }

System::ProcessCounts System::processCounts() { return processorLoadInfo(); }

}  // namespace metrics
