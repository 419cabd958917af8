// Entry point of the root helper tool com.Vorstane.Sweepora.HelperTool.
//
// Its Info.plist and its launchd property list live in sections of their own
// (.info_plist, .launchd_plist), so the relay can read the version of the
// helper it carries without running it. The Info.plist names, under
// "SMAuthorizedClients", the installed file of the one client it serves.
#include <syslog.h>

#include <chrono>
#include <csignal>
#include <memory>

#include "helper/helper.h"
#include "helper/helper_log.h"
#include "platform/fs/system_path.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/socket_activation.h"

#ifdef SWEEPORA_HELPER_TEST_BUILD
#include "helper/test_build_authority.h"
#else
#include "platform/privilege/polkit_authority.h"
#endif

#ifndef SWEEPORA_HELPER_CLIENT_PATH
#error "SWEEPORA_HELPER_CLIENT_PATH names the authorised client"
#endif
#ifndef SWEEPORA_HELPER_EXIT_MS
#define SWEEPORA_HELPER_EXIT_MS 30000
#endif

namespace {

[[gnu::used, gnu::section(".info_plist")]] const char kInfoPlist[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.Vorstane.Sweepora.HelperTool</string>
	<key>CFBundleInfoDictionaryVersion</key>
	<string>6.0</string>
	<key>CFBundleName</key>
	<string>HelperTool</string>
	<key>CFBundleShortVersionString</key>
	<string>1.2</string>
	<key>CFBundleVersion</key>
	<string>1.0</string>
	<key>SMAuthorizedClients</key>
	<array>
		<string>)" SWEEPORA_HELPER_CLIENT_PATH R"(</string>
	</array>
</dict>
</plist>
)";

[[gnu::used, gnu::section(".launchd_plist")]] const char kLaunchdPlist[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>com.Vorstane.Sweepora.HelperTool</string>
	<key>MachServices</key>
	<dict>
		<key>com.Vorstane.Sweepora.HelperTool</key>
		<true/>
	</dict>
</dict>
</plist>
)";

platform::UniqueFd listeningSocket() {
  auto socket = platform::takeActivatedSocket();
#ifndef SWEEPORA_HELPER_TEST_BUILD
  // Started by hand rather than by the service manager.
  if (!socket.valid()) {
    std::string error;
    socket = platform::bindListeningSocket(
        platform::systemPath(std::string("/run/") + helper::kHelperLabel + "/socket"), &error);
    if (!socket.valid()) helper::log("cannot listen: " + error);
  }
#endif
  return socket;
}

std::shared_ptr<platform::Authority> makeAuthority([[maybe_unused]] int socket) {
#ifdef SWEEPORA_HELPER_TEST_BUILD
  std::string path = platform::ipc::localSocketPath(socket);
  return std::make_shared<helper::TestBuildAuthority>(path.substr(0, path.rfind('/')));
#else
  return std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction);
#endif
}

}  // namespace

int main() {
  // A client that goes away must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  ::openlog(helper::kHelperLabel, LOG_PID, LOG_DAEMON);
  auto socket = listeningSocket();
  if (!socket.valid()) return 1;
  auto authority = makeAuthority(socket.get());
#ifdef SWEEPORA_HELPER_TEST_BUILD
  // Never the real service manager or system files: uninstall stops at once.
  std::shared_ptr<helper::ServiceManager> serviceManager;
#else
  auto serviceManager = std::make_shared<helper::SystemctlServiceManager>();
#endif
  helper::Helper tool(std::move(socket), {kInfoPlist, std::chrono::milliseconds(SWEEPORA_HELPER_EXIT_MS)},
                      std::move(authority), std::move(serviceManager));
  tool.run();
}
