// com.Vorstane.Sweepora.XPCService: the relay between the application and
// the root helper tool. Started by the application; "--install-helper" is
// the install step that pkexec runs as root.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ipc/ipc_connection.h"
#include "platform/ipc/socket_activation.h"
#include "platform/ipc/user_socket.h"
#include "platform/privilege/helper_install.h"
#include "protocol/relay_protocol.h"
#include "relay/helper_installer.h"
#include "relay/relay_service.h"

namespace {

#ifdef SWEEPORA_RELAY_TEST_BUILD
// The test build is handed a helper that the test started itself.
class InstalledByTheTest final : public relay::HelperInstaller {
 public:
  std::optional<std::string> ensureInstalled() override { return std::nullopt; }
};
#endif

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string self = platform::executablePath();
  if (self.empty()) return 1;
  if (argc == 2 && std::strcmp(argv[1], "--install-helper") == 0) return relay::runInstallStep(self);
  if (argc != 1) return 64;

  std::string error;
  const std::string folder = platform::userRuntimeDirectory(&error);
  if (folder.empty()) {
    std::fprintf(stderr, "XPCService: %s\n", error.c_str());
    return 1;
  }
  const std::string socketPath = folder + "/" + relay::kServiceName;
  // Another relay already answers there: leave it the work.
  if (platform::ipc::Connection::connect(socketPath)) return 0;
  auto listening = platform::bindListeningSocket(socketPath, &error);
  if (!listening.valid()) {
    std::fprintf(stderr, "XPCService: %s\n", error.c_str());
    return 1;
  }

  const auto locations = platform::helper_install::Locations::forApplicationFolder(folderOf(self));
  relay::RelayConfig config{locations.helperSocket, locations.bundledHelper};
  std::shared_ptr<relay::HelperInstaller> installer = std::make_shared<relay::PkexecHelperInstaller>(self);
#ifdef SWEEPORA_RELAY_TEST_BUILD
  if (const char* helperSocket = std::getenv("SWEEPORA_RELAY_TEST_HELPER_SOCKET")) config.helperSocket = helperSocket;
  installer = std::make_shared<InstalledByTheTest>();
#endif

  auto service = std::make_shared<relay::RelayService>(config, installer);
  int status = service->run(std::move(listening));
  // Worker threads may still hold the service: end without running
  // destructors under them.
  std::fflush(nullptr);
  _exit(status);
}
