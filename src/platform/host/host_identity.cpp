#include "platform/host/host_identity.h"

#include <sys/utsname.h>

#include <cerrno>

namespace platform::host {

Reading<KernelIdentity> readKernelIdentity() {
  utsname names{};
  if (::uname(&names) != 0) return {{}, errno};
  KernelIdentity id;
  id.sysname = textOfField(names.sysname, sizeof names.sysname);
  id.nodename = textOfField(names.nodename, sizeof names.nodename);
  id.release = textOfField(names.release, sizeof names.release);
  id.version = textOfField(names.version, sizeof names.version);
  id.machine = textOfField(names.machine, sizeof names.machine);
  return {id, 0};
}

Reading<int64_t> readBootTime(const std::string& root) {
  auto file = readHostFile(hostPath(root, "/proc/stat"));
  if (!file.ok()) return {0, file.error};
  for (auto line : lines(file.value)) {
    auto w = words(line);
    if (w.size() != 2 || w[0] != "btime") continue;
    if (auto seconds = parseInteger(w[1])) return {*seconds, 0};
    break;
  }
  return {0, EINVAL};
}

}  // namespace platform::host
