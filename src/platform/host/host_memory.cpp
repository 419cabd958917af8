#include "platform/host/host_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

uint64_t roundedUp(uint64_t bytes, uint64_t step) { return step == 0 ? bytes : (bytes + step - 1) / step * step; }

// "memory" and the block's number.
bool isBlockName(std::string_view name) {
  if (name.size() <= 6 || name.substr(0, 6) != "memory") return false;
  return std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool blockOnline(const std::string& folder) {
  if (auto online = readHostFile(folder + "/online"); online.ok()) return trimmed(online.value) == "1";
  // Kernels without the "online" switch (boot memory that cannot go
  // offline) still write the state.
  auto state = readHostFile(folder + "/state");
  return state.ok() && trimmed(state.value) == "online";
}

}  // namespace

Reading<uint64_t> readInstalledMemory(const std::string& root) {
  const std::string blocks = hostPath(root, "/sys/devices/system/memory");
  uint64_t blockSize = 0;
  if (auto text = readHostFile(blocks + "/block_size_bytes"); text.ok()) {
    const std::string hex(trimmed(text.value));
    char* end = nullptr;
    const unsigned long long value = hex.empty() ? 0 : std::strtoull(hex.c_str(), &end, 16);
    if (end != nullptr && *end == '\0') blockSize = value;
  }
  if (blockSize > 0) {
    uint64_t online = 0;
    for (const std::string& name : listFolder(blocks).value)
      if (isBlockName(name) && blockOnline(blocks + "/" + name)) ++online;
    if (online > 0) return {online * blockSize, 0};
  }
  auto classes = readMemoryClasses(root);
  if (!classes.ok()) return {0, classes.error};
  const uint64_t total = classes.value.installed;
  const uint64_t step = blockSize > 0 ? blockSize : (total >= 4 * kGiB ? kGiB : 128 * kMiB);
  return {roundedUp(total, step), 0};
}

}  // namespace platform::host
