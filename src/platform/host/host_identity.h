#pragma once
// Who the host is and when it started: the kernel's identity strings and the
// boot time.
#include <cstdint>
#include <string>

#include "platform/host/host_read.h"

namespace platform::host {

// The five identity fields of uname(2), each its bytes up to the first NUL
// read as UTF-8 (ill-formed bytes become U+FFFD). A failed call leaves all
// five empty.
struct KernelIdentity {
  std::string sysname;
  std::string nodename;
  std::string release;
  std::string version;
  std::string machine;
};

Reading<KernelIdentity> readKernelIdentity();

// The boot time in whole seconds since the epoch: the "btime" line of
// <root>/proc/stat.
Reading<int64_t> readBootTime(const std::string& root);

}  // namespace platform::host
