#include "helper/tool_process.h"

#include <malloc.h>
#include <syslog.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace helper {

void prepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  ::openlog(kHelperLabel, LOG_PID, LOG_DAEMON);
  // Each connection's thread would otherwise get an arena of its own that
  // keeps what its messages left behind, and one large message would raise
  // the size below which freed memory stays with the process for good
  // (measured: a thousand malformed messages of 64 KiB to 24 MiB left 73 MB
  // resident, 5 MB with these). Large buffers are mapped and unmapped instead.
  ::mallopt(M_ARENA_MAX, 2);
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void endProcess(int status) {
  std::fflush(stdout);
  ::_exit(status);
}

void serve(platform::UniqueFd listeningSocket, const HelperSettings& settings,
           std::shared_ptr<platform::Authority> authority, std::shared_ptr<ServiceManager> serviceManager) {
  // run() never returns, so the Helper outlives every connection's handler.
  Helper tool(std::move(listeningSocket), settings, std::move(authority), std::move(serviceManager));
  tool.run();
}

}  // namespace helper
