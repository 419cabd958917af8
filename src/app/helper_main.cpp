// Entry point of the root helper tool com.Vorstane.Sweepora.HelperTool, as
// installed: it asks polkit about every call that changes anything, and its
// uninstall talks to systemctl. Its test build has a main of its own, with
// the tests.
#include <chrono>
#include <memory>

#include "helper/embedded_plists.h"
#include "helper/helper_log.h"
#include "helper/tool_process.h"
#include "platform/fs/system_path.h"
#include "platform/ipc/socket_activation.h"
#include "platform/privilege/polkit_authority.h"

int main() {
  helper::prepareProcess();
  auto socket = platform::takeActivatedSocket();
  if (!socket.valid()) {
    // Started by hand rather than by the service manager.
    std::string error;
    socket = platform::bindListeningSocket(
        platform::systemPath(std::string("/run/") + helper::kHelperLabel + "/socket"), &error);
    if (!socket.valid()) {
      helper::log("cannot listen: " + error);
      return 1;
    }
  }
  helper::HelperSettings settings;
  settings.infoPlist = helper::embedded::kInfoPlist;
  settings.endProcess = helper::endProcess;
  helper::serve(std::move(socket), settings,
                std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction),
                std::make_shared<helper::SystemctlServiceManager>());
}
