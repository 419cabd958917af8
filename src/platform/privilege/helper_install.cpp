#include "platform/privilege/helper_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/core/unique_fd.h"
#include "platform/fs/system_path.h"
#include "platform/privilege/elf_section.h"
#include "platform/resources/plist.h"

namespace platform::helper_install {
namespace {

using platform::UniqueFd;

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Root's, and nobody else may change it.
bool isRootsOnly(const struct stat& info) { return info.st_uid == 0 && (info.st_mode & 022) == 0; }

bool pathIsRootsOnly(const std::string& path, bool wantFolder) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  if (wantFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return false;
  return isRootsOnly(info);
}

// Creates the missing folders of `path`, 0755; every one must end up a real
// folder (no link) that only root may change.
bool prepareFolder(const std::string& path) {
  std::string sofar;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    sofar = path.substr(0, end);
    start = end + 1;
    if (sofar.empty()) continue;
    if (mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return geteuid() != 0 || isRootsOnly(info);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes a new file beside `path` and renames it into place: readers see the
// old file or the whole new one. Owned by root when we are root.
bool replaceFile(const std::string& path, std::string_view content, mode_t mode) {
  const std::string folder = folderOf(path);
  if (!prepareFolder(folder)) return false;
  UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return false;
  const std::string temporary = "." + nameOf(path) + ".new";
  unlinkat(dir.get(), temporary.c_str(), 0);
  UniqueFd file(openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return false;
  bool ok = writeAll(file.get(), content) && (geteuid() != 0 || fchown(file.get(), 0, 0) == 0) &&
            fchmod(file.get(), mode) == 0 && fsync(file.get()) == 0;
  ok = file.reset() == 0 && ok;
  if (ok && renameat(dir.get(), temporary.c_str(), dir.get(), nameOf(path).c_str()) == 0) return true;
  unlinkat(dir.get(), temporary.c_str(), 0);
  return false;
}

// The bundled helper's bytes, read from a file checked on its descriptor.
std::optional<std::string> readBundledHelper(const std::string& path) {
  UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  struct stat info {};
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
  return "[Unit]\n"
         "Description=Sweepora privileged helper\n\n"
         "[Service]\n"
         "ExecStart=" + l.installedHelper + "\n"
         "Restart=no\n";
}

}  // namespace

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

bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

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

Status checkBundledHelper(const Locations& locations, const std::string& relayExecutable) {
  if (!exists(locations.bundledHelper)) return Status::bundleMissing;
  if (!pathIsRootsOnly(locations.bundledHelper, false) || !pathIsRootsOnly(locations.applicationFolder, true) ||
      !pathIsRootsOnly(relayExecutable, false))
    return Status::bundleUnsafe;
  return Status::ok;
}

Status installHelperTool(const Locations& locations, const std::string& relayExecutable,
                         const std::function<bool(const std::vector<std::string>&)>& systemctl) {
  if (Status status = checkBundledHelper(locations, relayExecutable); status != Status::ok) return status;
  auto helper = readBundledHelper(locations.bundledHelper);
  if (!helper) return Status::bundleUnsafe;
  const std::string unit = std::string(kLabel) + ".socket";
  bool ok = replaceFile(locations.installedHelper, *helper, 0755) &&
            replaceFile(locations.serviceUnit, serviceUnit(locations), 0644) &&
            replaceFile(locations.socketUnit, socketUnit(locations), 0644) &&
            replaceFile(locations.policy, policyText(), 0644) && systemctl({"daemon-reload"}) &&
            systemctl({"enable", "--now", unit});
  return ok ? Status::ok : Status::installFailed;
}

bool isInstalledAndCurrent(const Locations& locations) {
  if (!pathIsRootsOnly(locations.installedHelper, false)) return false;
  for (const auto* path : {&locations.socketUnit, &locations.serviceUnit, &locations.policy})
    if (!exists(*path)) return false;
  auto installed = helperVersion(locations.installedHelper);
  auto bundled = helperVersion(locations.bundledHelper);
  return installed && bundled && !isOlderVersion(*installed, *bundled);
}

std::optional<std::string> helperVersion(const std::string& executable) {
  auto section = readElfSection(executable, kInfoPlistSection);
  if (!section) return std::nullopt;
  auto root = plist::parse(*section);
  if (!root || !root->dictionary()) return std::nullopt;
  const std::string* version = root->dictionary()->string("CFBundleVersion");
  if (!version) return std::nullopt;
  return *version;
}

bool isOlderVersion(const std::string& version, const std::string& than) {
  auto parts = [](const std::string& text) {
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('.', start);
      if (end == std::string::npos) end = text.size();
      long value = 0;
      std::from_chars(text.data() + start, text.data() + end, value);
      numbers.push_back(value);
      start = end + 1;
    }
    return numbers;
  };
  auto a = parts(version);
  auto b = parts(than);
  a.resize(std::max(a.size(), b.size()), 0);
  b.resize(a.size(), 0);
  return a < b;
}

std::string installErrorCode(int exitStatus, const std::string& errorOutput) {
  switch (exitStatus) {
    case 0: return "";
    case static_cast<int>(Status::bundleMissing): return "1000";
    case static_cast<int>(Status::bundleUnsafe): return "1001";
    case static_cast<int>(Status::installFailed): return "1010";
    case 126: return "1021";  // the user dismissed the prompt
    case 127: {
      for (const char* noSession : {"No authentication agent", "Error getting authority", "dead parents",
                                    "No session", "not a valid session"})
        if (errorOutput.find(noSession) != std::string::npos) return "1022";
      return "1020";
    }
    default: return "1023";
  }
}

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
