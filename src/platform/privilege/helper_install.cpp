/*
 * Installs the helper with its systemd units and polkit action, and answers questions about an
 * installed one. Locations fixes the paths that the other functions share. installHelperTool()
 * checks the bundle and the service manager before it writes, places the files through an
 * InstallTransaction, and commits only once systemd has taken up the socket. The version and
 * client queries read the property list embedded in the executable through readElfSection().
 * Outcomes become decimal codes, either from an exit status with its error text or from a Refusal.
 */
#include "platform/privilege/helper_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/core/unique_fd.h"
#include "platform/fs/system_path.h"
#include "platform/privilege/elf_section.h"
#include "platform/privilege/install_transaction.h"
#include "platform/resources/plist.h"

namespace platform::helper_install {
namespace {

using platform::UniqueFd;

// Root's, and nobody else may change it.
bool isRootsOnly(const struct stat& info) { return info.st_uid == 0 && (info.st_mode & 022) == 0; }

// Uses lstat, so a link fails the type test even when its target would pass. Mode 0755 is
// accepted; 0775 is not, because 0775 & 022 leaves the group's write bit.
bool pathIsRootsOnly(const std::string& path, bool wantFolder) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  if (wantFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return false;
  return isRootsOnly(info);
}

// The bundled helper's bytes, read from a file checked on its descriptor.
std::optional<std::string> readBundledHelper(const std::string& path) {
  UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  struct stat info {};
  // Tests the opened file, not the path again, so the bytes read below belong to the very file
  // that passed, even if the path has since come to name another.
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || !isRootsOnly(info)) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(file.get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Mode 0666 lets every local user connect; what a request may do is decided by the polkit action,
// not by access to the socket. With no Service= line, systemd starts the service of the same name,
// which is why both unit files are named after one label.
std::string socketUnit(const Locations& l) {
  return "[Unit]\n"
         "Description=Sweepora privileged helper socket\n\n"
         "[Socket]\n"
         "ListenStream=" + l.helperSocket + "\n"
         "SocketMode=0666\n"
         "DirectoryMode=0755\n\n"
         "[Install]\n"
         "WantedBy=sockets.target\n";
}

// No Requires= on the socket: uninstall stops the socket from inside this
// service, and a stop propagated to the service would end it half-way.
std::string serviceUnit(const Locations& l) {
  // Has no [Install] section because the socket unit is the one enabled; a connection to it starts
  // this service.
  return "[Unit]\n"
         "Description=Sweepora privileged helper\n\n"
         "[Service]\n"
         "ExecStart=" + l.installedHelper + "\n"
         "Restart=no\n";
}

}  // namespace

// The action id comes from kActionId, so the installed action and the id the helper asks about
// cannot drift apart. All three defaults ask for an administrator's password, whatever the state
// of the caller's session.
std::string policyText() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE policyconfig PUBLIC "-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd">
<policyconfig>
  <vendor>Vorstane</vendor>
  <action id=")" + std::string(kActionId) + R"(">
    <description>Remove, shred or move files with administrator rights</description>
    <message>Sweepora needs administrator rights to remove, shred or move the selected files</message>
    <defaults>
      <allow_any>auth_admin_keep</allow_any>
      <allow_inactive>auth_admin_keep</allow_inactive>
      <allow_active>auth_admin_keep</allow_active>
    </defaults>
  </action>
</policyconfig>
)";
}

namespace {

// Counts a dangling link as existing, since lstat does not follow it.
bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

// Places written or inspected on disk go through systemPath(), while `helperSocket` stays as it is
// because it becomes text in the socket unit, for systemd to read.
Locations Locations::forApplicationFolder(const std::string& folder) {
  const std::string label = kLabel;
  Locations l;
  l.applicationFolder = folder;
  l.bundledHelper = folder + "/" + label;
  l.installedHelper = systemPath("/Library/PrivilegedHelperTools/" + label);
  l.socketUnit = systemPath("/etc/systemd/system/" + label + ".socket");
  l.serviceUnit = systemPath("/etc/systemd/system/" + label + ".service");
  l.policy = systemPath("/usr/share/polkit-1/actions/" + label + ".policy");
  l.helperSocket = "/run/" + label + "/socket";
  return l;
}

// Absence is tested first, so that a missing helper is reported as missing and not as one with the
// wrong owner or mode.
Status checkBundledHelper(const Locations& locations, const std::string& relayExecutable) {
  if (!exists(locations.bundledHelper)) return Status::bundleMissing;
  if (!pathIsRootsOnly(locations.bundledHelper, false) || !pathIsRootsOnly(locations.applicationFolder, true) ||
      !pathIsRootsOnly(relayExecutable, false))
    return Status::bundleUnsafe;
  return Status::ok;
}

// The presence of this folder is the same test that sd_booted() makes.
bool serviceManagerRuns() {
  struct stat info {};
  return lstat(systemPath("/run/systemd/system").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Meant to run as root. Each return before commit() leaves `files` to undo what was placed, so a
// new step that can fail only has to return ahead of the commit.
Status installHelperTool(const Locations& locations, const std::string& relayExecutable,
                         const std::function<bool(const std::vector<std::string>&)>& systemctl) {
  if (Status status = checkBundledHelper(locations, relayExecutable); status != Status::ok) return status;
  if (!serviceManagerRuns()) return Status::noServiceManager;
  // Read in full before anything is placed; the copy is written from these bytes, so a later
  // change to the bundled file cannot reach it.
  auto helper = readBundledHelper(locations.bundledHelper);
  if (!helper) return Status::bundleUnsafe;
  InstallTransaction files;
  if (!files.place(locations.installedHelper, *helper, 0755) ||
      !files.place(locations.serviceUnit, serviceUnit(locations), 0644) ||
      !files.place(locations.socketUnit, socketUnit(locations), 0644) ||
      !files.place(locations.policy, policyText(), 0644))
    return Status::installFailed;
  const std::string unit = std::string(kLabel) + ".socket";
  // systemd must reload before it can enable units that were just written; if the reload fails,
  // enable is not tried.
  const bool reloaded = systemctl({"daemon-reload"});
  if (reloaded && systemctl({"enable", "--now", unit})) {
    files.commit();
    return Status::ok;
  }
  // A first install takes back an enable that went half-way; the files go
  // (or the earlier ones come back) and the service manager forgets them.
  if (reloaded && !files.replaced(locations.socketUnit)) systemctl({"disable", unit});
  // Must follow the question to replaced() above, as it empties the record that replaced() looks
  // in. It also must follow the disable, which should still find the unit file. The reload after
  // it makes systemd read the restored state.
  files.rollBack();
  systemctl({"daemon-reload"});
  return Status::installFailed;
}

// The units and the policy only have to exist; their contents are not compared. An unreadable
// version on either side counts as not current.
bool isInstalledAndCurrent(const Locations& locations) {
  if (!pathIsRootsOnly(locations.installedHelper, false)) return false;
  for (const auto* path : {&locations.socketUnit, &locations.serviceUnit, &locations.policy})
    if (!exists(*path)) return false;
  auto installed = helperVersion(locations.installedHelper);
  auto bundled = helperVersion(locations.bundledHelper);
  // A newer installed helper is accepted too: installed 1.10 with bundled 1.2 is current.
  return installed && bundled && !isOlderVersion(*installed, *bundled);
}

namespace {

// A value returned here has a dictionary at its root, so callers use dictionary() without testing
// it.
std::optional<plist::Value> embeddedInfoPlist(const std::string& executable) {
  auto section = readElfSection(executable, kInfoPlistSection);
  if (!section) return std::nullopt;
  auto root = plist::parse(*section);
  if (!root || !root->dictionary()) return std::nullopt;
  return root;
}

// Gives "/" for a path directly under the root, and also for one with no slash.
std::string folderAbove(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> installedHelperClient(const Locations& locations) {
  if (!pathIsRootsOnly(locations.installedHelper, false)) return std::nullopt;
  auto info = embeddedInfoPlist(locations.installedHelper);
  if (!info) return std::nullopt;
  const auto* clients = info->dictionary()->array("SMAuthorizedClients");
  // Only the first entry is looked at; an empty list or a first entry that is not a string gives
  // no client.
  if (!clients || clients->empty() || !(*clients)[0].string()) return std::nullopt;
  return *(*clients)[0].string();
}

// Goes up two levels, past the relay and its folder: "/opt/app/libexec/relay" gives
// "1012:/opt/app".
std::string otherCopyErrorCode(const std::string& servedRelay) {
  return "1012:" + folderAbove(folderAbove(servedRelay));
}

std::optional<std::string> helperVersion(const std::string& executable) {
  auto info = embeddedInfoPlist(executable);
  if (!info) return std::nullopt;
  const std::string* version = info->dictionary()->string("CFBundleVersion");
  if (!version) return std::nullopt;
  return *version;
}

// Compares part by part as numbers: "1.2" becomes {1, 2} and "1.10" becomes {1, 10}, so the first
// is older, though it sorts later as text.
bool isOlderVersion(const std::string& version, const std::string& than) {
  auto parts = [](const std::string& text) {
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('.', start);
      if (end == std::string::npos) end = text.size();
      // A part that does not start with a number, or is too large for a long, leaves `value` at 0;
      // "2b" reads as 2.
      long value = 0;
      std::from_chars(text.data() + start, text.data() + end, value);
      numbers.push_back(value);
      start = end + 1;
    }
    return numbers;
  };
  auto a = parts(version);
  auto b = parts(than);
  // Pads the shorter list, so that "1" and "1.0" are equal and neither is older. Without it the
  // vector comparison would call the shorter one smaller.
  a.resize(std::max(a.size(), b.size()), 0);
  b.resize(a.size(), 0);
  return a < b;
}

namespace {

// What pkexec writes when it gives up with status 127, read as the reason
// the user is told. Checked in this order; the first text found decides, and
// an unknown one counts as a refusal.
struct PkexecOutcome {
  // Looked for anywhere in the error output, as an exact, case-sensitive piece of it.
  const char* text;
  const char* code;
};
constexpr PkexecOutcome kPkexecOutcomes[] = {
    // polkit cannot be asked: no system bus or no polkitd on it, polkitd
    // failing the check, or a pkexec that cannot act as root.
    {"Error getting authority", "1023"},
    {"Error checking for authorization", "1023"},
    {"Error enumerating actions", "1023"},
    {"pkexec must be setuid root", "1023"},
    // A password is needed and nothing can ask for it: no agent, and pkexec
    // cannot ask on a terminal either (the relay has none).
    {"No authentication agent", "1022"},
    {"Error creating textual authentication agent", "1022"},
    {"Error registering local authentication agent", "1022"},
    {"dead parents", "1022"},
    {"No session", "1022"},
    {"not a valid session", "1022"},
    {"Not authorized", "1020"},
    {"Request dismissed", "1021"},
};

}  // namespace

// Status values and pkexec's own statuses share one number range, so a new Status must stay clear
// of 126 and 127. Status 11, for example, gives "1001".
std::string installErrorCode(int exitStatus, const std::string& errorOutput) {
  switch (exitStatus) {
    case 0: return "";
    case static_cast<int>(Status::bundleMissing): return "1000";
    case static_cast<int>(Status::bundleUnsafe): return "1001";
    case static_cast<int>(Status::installFailed): return "1010";
    case static_cast<int>(Status::noServiceManager): return "1011";
    case 126: return "1021";  // the user dismissed the prompt
    // Several causes share this status, so the text decides. Output holding both "No
    // authentication agent" and "Not authorized" gives "1022", as the former stands earlier in the
    // table.
    case 127:
      for (const auto& outcome : kPkexecOutcomes)
        if (errorOutput.find(outcome.text) != std::string::npos) return outcome.code;
      return "1020";
    default: return "1023";  // pkexec could not be run, or ended by a signal
  }
}

// Has no default case, so a compiler that checks enum switches can point out a kind added later.
std::string refusalErrorCode(Refusal::Kind kind) {
  switch (kind) {
    case Refusal::Kind::notAuthorized: return "1020";
    case Refusal::Kind::dismissed: return "1021";
    case Refusal::Kind::noAgent: return "1022";
    case Refusal::Kind::unavailable: break;
  }
  return "1023";
}

}  // namespace platform::helper_install
