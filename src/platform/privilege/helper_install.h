#pragma once
// Installing the root helper tool the way this platform runs it: the
// executable copied from the application's folder to the privileged-tools
// folder, a socket-activated systemd service, and the polkit action that
// authorises its requests. The copy is made only from a root-owned
// application folder that nobody else may write, so a user-owned build tree
// can never feed root a helper of its own.
//
// installHelperTool() is the root side, run through pkexec; the other
// functions are safe for anyone to call.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/privilege/authority.h"

namespace platform::helper_install {

inline constexpr char kLabel[] = "com.Vorstane.Sweepora.HelperTool";
// The polkit action the helper asks about before it runs a request.
inline constexpr char kActionId[] = "com.vorstane.sweepora.helpertool";
// The ELF section holding the helper's embedded Info.plist.
inline constexpr char kInfoPlistSection[] = ".info_plist";

// Exit statuses of the install step; pkexec's own are 126 and 127.
enum class Status : int { ok = 0, bundleMissing = 10, bundleUnsafe = 11, installFailed = 12, noServiceManager = 13 };

struct Locations {
  std::string applicationFolder;  // where the relay and the bundled helper live
  std::string bundledHelper;
  std::string installedHelper;    // through systemPath()
  std::string socketUnit;
  std::string serviceUnit;
  std::string policy;
  std::string helperSocket;       // the path the socket unit listens on

  static Locations forApplicationFolder(const std::string& folder);
};

// Missing bundled helper, or a helper, relay or folder that is not root's or
// that others may write.
Status checkBundledHelper(const Locations& locations, const std::string& relayExecutable);

// Whether systemd runs this system's services (it is process 1): only then
// can the helper's socket start it.
bool serviceManagerRuns();

// The root side: copies the helper (root, 0755), writes the two units and the
// action, then asks `systemctl` (argv without the program) to reload and to
// enable and start the socket. All or nothing: without systemd nothing is
// written, and when a file or a systemctl step fails every file is taken back
// (an earlier install's files are put back as they were).
Status installHelperTool(const Locations& locations, const std::string& relayExecutable,
                         const std::function<bool(const std::vector<std::string>&)>& systemctl);

// True when an installed helper as new as the bundled one is in place with
// its units.
bool isInstalledAndCurrent(const Locations& locations);

// The relay an installed, root-owned helper serves (the one client its
// embedded Info.plist names under SMAuthorizedClients); nothing when no such
// helper is installed or it names none. A helper serves one copy of the
// application: the relay of another copy is refused by it.
std::optional<std::string> installedHelperClient(const Locations& locations);

// The install error code saying that the helper installed serves the relay
// at `servedRelay` ("<folder>/libexec/<relay>"), with that copy's folder.
std::string otherCopyErrorCode(const std::string& servedRelay);

// CFBundleVersion of a helper executable's embedded Info.plist.
std::optional<std::string> helperVersion(const std::string& executable);
// Dotted numeric versions: "1.0" < "1.2" < "1.10"; missing parts count 0.
bool isOlderVersion(const std::string& version, const std::string& than);

// The decimal install error code for the exit status of the pkexec run (or
// of a check made before it) and what it wrote on its standard error; "" for
// success. pkexec failing to reach polkit reads as polkit unavailable, not as
// a missing authentication agent.
std::string installErrorCode(int exitStatus, const std::string& errorOutput);

// The same codes for the helper's own refusal of a request: one refusal
// reads the same to the client whether pkexec or the helper met it.
std::string refusalErrorCode(Refusal::Kind kind);

// The polkit action file (XML) that the install step writes.
std::string policyText();

}  // namespace platform::helper_install
