// Entry point of the helper tool's test build. It serves the test's client
// on the socket the test hands over (never one of its own), asks the test's
// authority, keeps its system files below "<socket folder>/system", guards the
// home folders listed in "<socket folder>/homes" (one a line) when the test
// wrote that file, and records what it asks of the service manager in
// "<socket folder>/service-manager".
// Its exit time, peer bound and connection caps are set at build time.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "helper/embedded_plists.h"
#include "helper/tool_process.h"
#include "platform/fs/system_path.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/socket_activation.h"
#include "recording_service_manager.h"
#include "test_build_authority.h"

#ifndef SWEEPORA_HELPER_EXIT_MS
#error "SWEEPORA_HELPER_EXIT_MS is the test build's exit time"
#endif
#ifndef SWEEPORA_HELPER_PEER_BOUND_MS
#define SWEEPORA_HELPER_PEER_BOUND_MS 30000
#endif
#ifndef SWEEPORA_HELPER_MAX_CONNECTIONS
#define SWEEPORA_HELPER_MAX_CONNECTIONS 16
#endif
#ifndef SWEEPORA_HELPER_MAX_PER_USER
#define SWEEPORA_HELPER_MAX_PER_USER 4
#endif

int main() {
  helper::prepareProcess();
  auto socket = platform::takeActivatedSocket();
  if (!socket.valid()) return 1;
  const std::string path = platform::ipc::localSocketPath(socket.get());
  const std::string folder = path.substr(0, path.rfind('/'));
  platform::setSystemRootForTesting(folder + "/system");

  helper::HelperSettings settings;
  settings.infoPlist = helper::embedded::kInfoPlist;
  settings.endProcess = helper::endProcess;
  settings.timeoutInterval = std::chrono::milliseconds(SWEEPORA_HELPER_EXIT_MS);
  settings.peerBound = std::chrono::milliseconds(SWEEPORA_HELPER_PEER_BOUND_MS);
  // A test whose client builds the largest messages on a busy machine may
  // give it longer.
  if (const char* bound = std::getenv("SWEEPORA_HELPER_PEER_BOUND_MS"))
    settings.peerBound = std::chrono::milliseconds(std::atol(bound));
  if (const char* exit = std::getenv("SWEEPORA_HELPER_EXIT_MS"))
    settings.timeoutInterval = std::chrono::milliseconds(std::atol(exit));
  settings.maxConnections = SWEEPORA_HELPER_MAX_CONNECTIONS;
  settings.maxConnectionsPerUser = SWEEPORA_HELPER_MAX_PER_USER;
  if (std::ifstream homes(folder + "/homes"); homes) {
    settings.homeFolders.emplace();
    for (std::string home; std::getline(homes, home);) settings.homeFolders->insert(home);
  }
  helper::serve(std::move(socket), settings, std::make_shared<helper::TestBuildAuthority>(folder),
                std::make_shared<helper::RecordingServiceManager>(folder + "/service-manager"));
}
