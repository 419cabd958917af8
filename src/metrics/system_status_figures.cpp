// The status chart figures and the model names of SystemStatusService.
#include <algorithm>
#include <cctype>

#include "metrics/host_root.h"
#include "metrics/system_info.h"
#include "metrics/system_status_service.h"
#include "metrics/volume_info.h"
#include "platform/host/host_model.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"

namespace metrics {

std::vector<Figure> SystemStatusService::getCPUInfo() {
  static System sampler;
  auto usage = sampler.usageCPU();
  return {{"System", usage.system}, {"User", usage.user}, {"Idle", usage.idle}, {"Nice", usage.nice}};
}

std::vector<Figure> SystemStatusService::getMemoryInfo() {
  auto memory = System::memoryUsage();
  return {{"Wired", memory.wired * 10.0},
          {"Active", memory.active * 10.0},
          {"Inactive", memory.inactive * 10.0},
          {"Compressed", memory.compressed * 10.0},
          {"Free", memory.free * 10.0}};
}

std::vector<Figure> SystemStatusService::getDiskInfo() {
  auto distribution = VolumeInfo::getMainVolume()->getDistribution();
  std::vector<Figure> figures;
  if (!distribution) return figures;
  for (const auto& entry : *distribution) figures.push_back({std::string(name(entry.name)), entry.percent * 100.0});
  return figures;
}

namespace {

// The maker's own names when the machine table does not list the model:
// "<vendor> <product>" and the product version (which some makers fill with
// the marketing name); empty texts where the firmware says nothing.
std::pair<std::string, std::string> firmwareNames() {
  auto dmi = ::platform::host::readMachineModel(hostRoot());
  if (dmi.product.empty()) return {};
  std::string model = dmi.product;
  const bool named = dmi.vendor.empty() ||
                     (model.size() >= dmi.vendor.size() &&
                      std::equal(dmi.vendor.begin(), dmi.vendor.end(), model.begin(),
                                 [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }));
  if (!named) model = dmi.vendor + " " + model;
  return {std::move(model), dmi.version == dmi.product ? std::string() : std::move(dmi.version)};
}

}  // namespace

std::pair<std::string, std::string> SystemStatusService::getModelData() {
  std::pair<std::string, std::string> names{"Unknown", "Unknown"};
  const std::string identifier = System::model();
  auto path = ::platform::Bundle::main().pathForResource("SIMachineAttributes", "plist");
  auto table = path.empty() ? std::nullopt : ::platform::plist::readFile(path);
  const auto* models = table ? table->dictionary() : nullptr;
  const auto* machine = models ? models->dictionary(identifier) : nullptr;
  const auto* texts = machine ? machine->dictionary("_LOCALIZABLE_") : nullptr;
  if (!texts) return firmwareNames();
  if (const auto* model = texts->string("model")) names.first = *model;
  if (const auto* marketing = texts->string("marketingModel")) names.second = *marketing;
  return names;
}

}  // namespace metrics
