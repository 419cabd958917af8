#include "platform/host/host_memory.h"

#include <cerrno>
#include <map>

namespace platform::host {

Reading<MemoryClasses> readMemoryClasses(const std::string& root) {
  auto file = readHostFile(hostPath(root, "/proc/meminfo"));
  if (!file.ok()) return {{}, file.error};
  // "Name:   12345 kB"
  std::map<std::string_view, uint64_t> kib;
  for (auto line : lines(file.value)) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto w = words(line.substr(colon + 1));
    if (w.empty()) continue;
    if (auto value = parseUnsigned(w[0])) kib[line.substr(0, colon)] = *value;
  }
  for (auto required : {"MemTotal", "MemFree", "Active", "Inactive"})
    if (!kib.count(required)) return {{}, EINVAL};
  auto bytes = [&](std::string_view name) {
    auto it = kib.find(name);
    return it == kib.end() ? uint64_t{0} : it->second * 1024;
  };
  MemoryClasses m;
  m.installed = bytes("MemTotal");
  m.free = bytes("MemFree");
  m.active = bytes("Active");
  m.inactive = bytes("Inactive");
  m.wired = bytes("Unevictable") + bytes("Slab") + bytes("KernelStack") + bytes("PageTables");
  m.compressed = bytes("Zswap");
  return {m, 0};
}

}  // namespace platform::host
