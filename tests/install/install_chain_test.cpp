// The installed application as a user meets it. `cmake --install` lays this
// build out in a staged root; that root then serves as the system root of a
// machine (see SystemRoot) on which the real polkitd answers on the system
// bus (a private one) by a rules file for the user nobody. As nobody, a
// client run from the installed bin folder shreds one file and cleans
// another that only root may remove: the relay it starts asks the real
// pkexec to run its install step, which writes the helper, its units and its
// polkit action into the root and has "systemctl" start the socket; the
// helper then does the work. This machine's process 1 is not systemd, so a
// stand-in bound over systemctl starts the written socket unit with
// systemd-socket-activate, as systemd would.
//
// Where a piece is missing (polkit says no, no agent can ask the password,
// no polkit on the bus, no systemd), the client hears that one reason and
// nothing is installed. A second copy of the application beside the first
// hears that the first one's helper is in its way, and scripts/uninstall
// leaves the root as it was before the install. The desktop entry the
// install lays out validates and starts the installed window.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "cleaning/install_error.h"
#include "install/system_root.h"
#include "platform/fs/url.h"
#include "platform/privilege/elf_section.h"
#include "platform/privilege/helper_install.h"
#include "platform/resources/plist.h"
#include "polkit/private_polkit.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace install = platform::helper_install;
using namespace std::chrono_literals;
using cleaning::HelperFailure;
using installtest::SystemRoot;

constexpr uid_t kNobody = 65534;
constexpr char kRelay[] = "com.Vorstane.Sweepora.XPCService";
const std::string kPrefix = SWEEPORA_INSTALL_PREFIX;
const std::string kInstalledRelay = kPrefix + "/libexec/" + kRelay;

// The action pkexec asks polkit about, as polkit's own package declares it.
constexpr char kPkexecActionFile[] = "org.freedesktop.policykit.exec.policy";
constexpr char kPkexecAction[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE policyconfig PUBLIC "-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd">
<policyconfig>
  <action id="org.freedesktop.policykit.exec">
    <description>Run a program as another user</description>
    <message>Authentication is required to run a program as another user</message>
    <defaults>
      <allow_any>auth_admin</allow_any>
      <allow_inactive>auth_admin</allow_inactive>
      <allow_active>auth_admin</allow_active>
    </defaults>
  </action>
</policyconfig>
)";

// nobody gets `answer` for running the installed relay through pkexec and
// for the helper's action; everyone else is left to the defaults.
std::string rulesAnswering(const std::string& answer) {
  return "polkit.addRule(function(action, subject) {\n"
         "  if (subject.user != \"nobody\") return polkit.Result.NOT_HANDLED;\n"
         "  if ((action.id == \"org.freedesktop.policykit.exec\" && action.lookup(\"program\") == \"" +
         kInstalledRelay + "\") || action.id == \"" + install::kActionId + "\")\n" + "    return polkit.Result." +
         answer +
         ";\n"
         "});\n";
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Root's, and no one else may change it.
::testing::AssertionResult rootsOnly(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return ::testing::AssertionFailure() << path << " is missing";
  if (info.st_uid != 0 || (info.st_mode & 022) != 0)
    return ::testing::AssertionFailure() << path << " is uid " << info.st_uid << ", mode " << std::oct
                                         << (info.st_mode & 07777);
  return ::testing::AssertionSuccess();
}

// Every entry below `folder` with its kind, mode and owner (and a file's
// size), by path; links are listed, never followed.
std::map<std::string, std::string> listing(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    std::ostringstream what;
    what << (S_ISDIR(info.st_mode) ? "folder" : S_ISLNK(info.st_mode) ? "link" : S_ISREG(info.st_mode) ? "file" : "other")
         << " " << std::oct << (info.st_mode & 07777) << std::dec << " uid " << info.st_uid;
    if (S_ISREG(info.st_mode)) what << " " << info.st_size << " bytes";
    entries[entry.path().lexically_relative(folder).string()] = what.str();
  }
  return entries;
}

// What one run of the chain needs: the staged install, the files to remove,
// the folders that the install step's units and action go to, and polkit.
class InstallChain : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "the install tests install as root, start polkitd and run pkexec as nobody: "
                                  "run them as root";
    fs::permissions(tmp_.path(), fs::perms(0755));
    // The root's skeleton; its /usr is the machine's, but for /usr/local,
    // which takes what the install puts there. It has an empty folder of
    // desktop entries already: the removal must leave it.
    SystemRoot skeleton(stage_);
    fs::permissions(tmp_.makeDir("usr-local/share/applications"), fs::perms(0755));
    fs::permissions(usrLocal_ / "share", fs::perms(0755));
    fs::permissions(usrLocal_, fs::perms(0755));
    fs::create_symlink(usrLocal_, stage_ / "usr/local");

    // Files nobody may not remove, in a folder nobody may not change.
    const fs::path locked = tmp_.makeDir("root/data/locked");
    fs::permissions(stage_ / "data", fs::perms(0755));
    fs::permissions(locked, fs::perms(0755));
    tmp_.writeFile("root/data/locked/shred me", "secret to overwrite");
    tmp_.writeFile("root/data/locked/clean me", "root's own");
    // nobody's home and private runtime folder.
    for (const char* folder : {"root/home/nobody", "root/run/user/65534"}) {
      const fs::path made = tmp_.makeDir(folder);
      ASSERT_EQ(::chown(made.c_str(), kNobody, kNobody), 0);
      fs::permissions(made, fs::perms(0700));
    }
    fs::permissions(stage_ / "home", fs::perms(0755));
    fs::permissions(stage_ / "run/user", fs::perms(0755));
    fs::permissions(tmp_.makeDir("units"), fs::perms(0755));
    before_ = machineListing();

    std::string output;
    const int status = installtest::runProgram({SWEEPORA_CMAKE_COMMAND, "--install", SWEEPORA_BINARY_DIR},
                                               {"DESTDIR=" + stage_.string()}, &output);
    ASSERT_EQ(status, 0) << "cmake --install:\n" << output;
    prefix_ = stage_ / kPrefix.substr(1);
    // The client lives beside the window, and finds what the window finds.
    fs::copy_file(SWEEPORA_CHAIN_CLIENT, prefix_ / "bin/chain_client");
  }

  // The staged root and its /usr/local, less what the test and the user's
  // own programs write there (the files to remove, the home and runtime
  // folders, the bus and systemd's folders, the stand-in's logs).
  std::map<std::string, std::string> machineListing() const {
    auto entries = listing(stage_);
    for (auto& [path, what] : listing(usrLocal_)) entries["usr/local/" + path] = what;
    std::erase_if(entries, [](const auto& entry) {
      for (const char* own : {"data/", "home/", "run/user/", "run/dbus", "run/systemd", "run/helper.log",
                              "run/systemctl-calls"})
        if (entry.first.rfind(own, 0) == 0) return true;
      return false;
    });
    return entries;
  }

  // polkitd on its private bus, answering `answer` to nobody.
  void startPolkit(const std::string& answer) {
    polkit_ = std::make_unique<polkittest::PrivatePolkit>(rulesAnswering(answer), kPkexecActionFile, kPkexecAction);
    ASSERT_EQ(polkit_->error(), "") << "the real polkitd could not start";
  }
  fs::path actions() const { return polkit_->dir().path() / "actions"; }

  // The staged root as a machine: its system bus is polkit's when
  // `polkitOnTheBus`; systemd runs it (through the stand-in) when `systemd`.
  // The install step's units and polkit action land in folders of the test.
  std::unique_ptr<SystemRoot> machine(bool polkitOnTheBus, bool systemd) {
    auto root = std::make_unique<SystemRoot>(stage_);
    root->bindOver(usrLocal_, "/usr/local");
    root->bindOver(tmp_.path() / "units", "/etc/systemd/system");
    root->bindOver(actions(), "/usr/share/polkit-1/actions");
    if (polkitOnTheBus) {
      tmp_.makeDir("root/run/dbus");
      tmp_.writeFile("root/run/dbus/system_bus_socket");
      root->bindOver(polkit_->busAddress().substr(std::string("unix:path=").size()), "/run/dbus/system_bus_socket");
    }
    if (systemd) {
      tmp_.makeDir("root/run/systemd/system");
      root->bindOver(SWEEPORA_SYSTEMCTL_STAND_IN, "/usr/bin/systemctl");
    }
    return root;
  }

  SystemRoot::Result runClient(const SystemRoot& root, const std::string& prefix = kPrefix) const {
    return root.run({prefix + "/bin/chain_client", "/data/locked/shred me", "/data/locked/clean me"},
                    {"PATH=/usr/bin:/bin", "HOME=/home/nobody", "XDG_RUNTIME_DIR=/run/user/65534", "LANG=C.UTF-8"},
                    kNobody, 240s);
  }

  // What the client printed, one entry per line.
  static std::vector<std::string> lines(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("shred ", 0) == 0 || line.rfind("clean ", 0) == 0) out.push_back(line);
    return out;
  }

  static std::string url(const std::string& path) { return platform::Url::fileURLWithPath(path).absoluteString(); }

  testsupport::TempDir tmp_;
  const fs::path stage_ = tmp_.path() / "root";
  const fs::path usrLocal_ = tmp_.path() / "usr-local";
  std::map<std::string, std::string> before_;
  fs::path prefix_;
  std::unique_ptr<polkittest::PrivatePolkit> polkit_;
};

TEST_F(InstallChain, PkexecInstallsTheHelperWhichShredsAndCleansForTheInstalledWindow) {
  // The three programs and the bundle, where each looks for the others, in
  // folders only root may change: the helper is installed from nowhere else.
  for (const char* file : {"bin/Sweepora", "libexec/com.Vorstane.Sweepora.XPCService",
                           "libexec/com.Vorstane.Sweepora.HelperTool", "share/sweepora/Info.plist"})
    EXPECT_TRUE(rootsOnly(prefix_ / file));
  for (fs::path folder = prefix_ / "libexec"; folder != tmp_.path(); folder = folder.parent_path())
    EXPECT_TRUE(rootsOnly(folder));
  const auto infoPlist =
      platform::readElfSection((prefix_ / "libexec" / install::kLabel).string(), install::kInfoPlistSection);
  ASSERT_TRUE(infoPlist);
  auto parsed = platform::plist::parse(*infoPlist);
  ASSERT_TRUE(parsed && parsed->dictionary());
  const auto* clients = parsed->dictionary()->array("SMAuthorizedClients");
  ASSERT_TRUE(clients && clients->size() == 1 && (*clients)[0].string());
  EXPECT_EQ(*(*clients)[0].string(), kInstalledRelay) << "the helper serves no relay of this install";

  startPolkit("YES");
  const auto root = machine(true, true);
  const auto run = runClient(*root);
  ASSERT_EQ(run.error, "");
  const std::string said =
      "client, relay and pkexec said:\n" + run.output + "\nthe helper said:\n" + slurp(stage_ / "run/helper.log");
  EXPECT_EQ(run.status, 0) << said;
  EXPECT_EQ(lines(run.output), (std::vector<std::string>{"shred processed " + url("/data/locked/shred me"),
                                                         "shred finished true 0", "clean done true 1"}))
      << said;
  EXPECT_FALSE(fs::exists(stage_ / "data/locked/shred me"));
  EXPECT_FALSE(fs::exists(stage_ / "data/locked/clean me"));

  // What the install step left: the helper, root's, as bundled; the units,
  // started once; the action, which the real polkitd has loaded.
  const fs::path installed = stage_ / "Library/PrivilegedHelperTools" / install::kLabel;
  EXPECT_TRUE(rootsOnly(installed));
  EXPECT_EQ(fs::status(installed).permissions(), fs::perms(0755));
  EXPECT_EQ(slurp(installed), slurp(prefix_ / "libexec" / install::kLabel));
  const std::string socket = std::string(install::kLabel) + ".socket";
  const std::string service = std::string(install::kLabel) + ".service";
  EXPECT_EQ(namesIn(tmp_.path() / "units"), (std::vector<std::string>{service, socket}));
  EXPECT_EQ(slurp(stage_ / "run/systemctl-calls"), "daemon-reload\nenable --now " + socket + "\n");
  EXPECT_EQ(namesIn(actions()),
            (std::vector<std::string>{std::string(install::kLabel) + ".policy", kPkexecActionFile}));

  const auto verify = root->run({"/usr/bin/systemd-analyze", "verify", "--man=no", "/etc/systemd/system/" + socket,
                                 "/etc/systemd/system/" + service},
                                {"PATH=/usr/bin:/bin"}, 0, 120s);
  EXPECT_EQ(verify.status, 0) << "systemd-analyze verify:\n" << verify.error << verify.output;
  EXPECT_EQ(verify.output, "") << "systemd-analyze verify has remarks";

  std::string described;
  EXPECT_EQ(installtest::runProgram({"/usr/bin/pkaction", "--verbose", "--action-id", install::kActionId},
                                    {"DBUS_SYSTEM_BUS_ADDRESS=" + polkit_->busAddress()}, &described),
            0)
      << described;
  EXPECT_TRUE(std::regex_search(described, std::regex("implicit active: +auth_admin_keep"))) << described;
  EXPECT_TRUE(std::regex_search(described, std::regex("description: +Remove, shred or move files"))) << described;
}

// A machine on which the chain cannot run: one reason, nothing installed.
struct Refusal {
  const char* name;
  const char* polkitAnswer;
  bool polkitOnTheBus;
  bool systemd;
  const char* code;
  HelperFailure reason;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class InstallChainRefused : public InstallChain, public ::testing::WithParamInterface<Refusal> {};

TEST_P(InstallChainRefused, TheClientHearsOneReasonAndNothingIsInstalled) {
  const Refusal& c = GetParam();
  startPolkit(c.polkitAnswer);
  const auto root = machine(c.polkitOnTheBus, c.systemd);
  const auto run = runClient(*root);
  ASSERT_EQ(run.error, "");
  const std::string said = "client, relay and pkexec said:\n" + run.output;
  EXPECT_EQ(run.status, 0) << said;
  const std::string reason = cleaning::helperFailureText(c.reason);
  EXPECT_EQ(lines(run.output), (std::vector<std::string>{"shred install failure " + std::string(c.code) + " " + reason,
                                                         "clean install error " + reason}))
      << said;
  EXPECT_TRUE(fs::exists(stage_ / "data/locked/shred me"));
  EXPECT_TRUE(fs::exists(stage_ / "data/locked/clean me"));
  EXPECT_FALSE(fs::exists(stage_ / "Library")) << "a helper was installed";
  EXPECT_EQ(namesIn(tmp_.path() / "units"), std::vector<std::string>{}) << "units were written";
  EXPECT_EQ(namesIn(actions()), std::vector<std::string>{kPkexecActionFile}) << "the action was written";
  EXPECT_FALSE(fs::exists(stage_ / "run/systemctl-calls")) << slurp(stage_ / "run/systemctl-calls");
}

INSTANTIATE_TEST_SUITE_P(
    Machines, InstallChainRefused,
    ::testing::Values(Refusal{"PolkitSaysNo", "NO", true, true, "1020", HelperFailure::notAuthorized},
                      Refusal{"NoAgentToAskThePassword", "AUTH_ADMIN", true, true, "1022", HelperFailure::noAgent},
                      Refusal{"NoPolkitOnTheSystemBus", "YES", false, true, "1023", HelperFailure::unavailable},
                      Refusal{"NoSystemd", "YES", true, false, "1011", HelperFailure::noServiceManager}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// With the first copy's helper installed, a copy of the application in a
// second prefix hears whose helper is in its way and how to remove that
// copy, and the helper stays as it is. scripts/uninstall then stops and
// removes the helper, its units, socket and action, the prefix and the
// desktop entry and icon, and every folder the install made: the root is as
// it was before the install. Run again, it says that nothing is installed.
TEST_F(InstallChain, ASecondCopyHearsWhoseHelperIsInItsWayAndTheRemovalLeavesTheRootAsItWas) {
  startPolkit("YES");
  const auto root = machine(true, true);
  auto run = runClient(*root);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(lines(run.output), (std::vector<std::string>{"shred processed " + url("/data/locked/shred me"),
                                                         "shred finished true 0", "clean done true 1"}))
      << run.output;
  const fs::path installed = stage_ / "Library/PrivilegedHelperTools" / install::kLabel;
  const std::string helperBefore = slurp(installed);

  const std::string second = kPrefix + "2";
  fs::copy(prefix_, stage_ / second.substr(1), fs::copy_options::recursive);
  tmp_.writeFile("root/data/locked/shred me", "secret to overwrite");
  tmp_.writeFile("root/data/locked/clean me", "root's own");
  run = runClient(*root, second);
  ASSERT_EQ(run.error, "");
  const std::string code = "1012:" + kPrefix;
  const std::string reason = std::string(cleaning::helperFailureText(HelperFailure::otherCopysHelper)) +
                             " | SWEEPORA_PREFIX=" + kPrefix + " scripts/uninstall";
  EXPECT_EQ(lines(run.output), (std::vector<std::string>{"shred install failure " + code + " " + reason,
                                                         "clean install error " + reason}))
      << run.output;
  EXPECT_TRUE(fs::exists(stage_ / "data/locked/shred me"));
  EXPECT_TRUE(slurp(installed) == helperBefore) << "the first copy's helper was replaced";

  // Removing the second copy leaves the first one's helper (the copy has no
  // install record of its own: it was copied, not installed).
  fs::remove(stage_ / second.substr(1) / "share/sweepora/install-record");
  fs::copy_file(SWEEPORA_UNINSTALL_SCRIPT, stage_ / "root/uninstall");
  const std::vector<std::string> uninstall{"/bin/bash", "/root/uninstall"};
  const auto secondRemoval = root->run(uninstall, {"PATH=/usr/bin:/bin", "SWEEPORA_PREFIX=" + second}, 0, 120s);
  EXPECT_NE(secondRemoval.output.find("The root helper installed serves " + kInstalledRelay + " (not " + second +
                                      "): left in place."),
            std::string::npos)
      << secondRemoval.output;
  EXPECT_TRUE(slurp(installed) == helperBefore) << "the removal of the second copy took the first copy's helper";
  EXPECT_EQ(namesIn(tmp_.path() / "units").size(), 2u);
  fs::remove_all(stage_ / second.substr(1));
  fs::remove(prefix_ / "bin/chain_client");

  const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "SWEEPORA_PREFIX=" + kPrefix};
  const auto removal = root->run(uninstall, environment, 0, 120s);
  ASSERT_EQ(removal.error, "");
  EXPECT_EQ(removal.status, 0) << removal.output;
  EXPECT_EQ(slurp(stage_ / "run/systemctl-calls"),
            "daemon-reload\nenable --now " + std::string(install::kLabel) + ".socket\n" + "disable --now " +
                install::kLabel + ".socket\nstop " + install::kLabel + ".service\ndaemon-reload\n");
  const auto again = root->run(uninstall, environment, 0, 120s);
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.output, "Nothing of Sweepora is installed for " + kPrefix + ".\n");
  fs::remove(stage_ / "root/uninstall");

  EXPECT_EQ(machineListing(), before_);
  EXPECT_EQ(namesIn(tmp_.path() / "units"), std::vector<std::string>{});
  EXPECT_EQ(namesIn(actions()), std::vector<std::string>{kPkexecActionFile});
}

// An X server of the test's own (Xvfb), ended with the object.
class XServer {
 public:
  XServer() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args{"/usr/bin/Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0",
                                  "1280x800x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    ::close(ready[1]);
    // Xvfb writes its display number once it listens; an end of file means it gave up.
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }  // "" when it did not start

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The installed desktop entry is clean under desktop-file-validate, names
// the installed icon, and its Exec, run as a desktop runs it, shows the
// installed window.
TEST_F(InstallChain, TheDesktopEntryValidatesAndStartsTheInstalledWindow) {
  const std::string entryPath = SWEEPORA_DESKTOP_ENTRY;
  ASSERT_EQ(entryPath.rfind("/usr/local/", 0), 0u) << "the test reads the desktop files below /usr/local";
  const fs::path entry = usrLocal_ / entryPath.substr(std::string("/usr/local/").size());
  const fs::path icon = usrLocal_ / std::string(SWEEPORA_DESKTOP_ICON).substr(std::string("/usr/local/").size());
  EXPECT_TRUE(rootsOnly(entry));
  EXPECT_TRUE(rootsOnly(icon));
  std::string said;
  EXPECT_EQ(installtest::runProgram({"/usr/bin/desktop-file-validate", entry.string()}, {}, &said), 0) << said;
  EXPECT_EQ(said, "") << "desktop-file-validate has remarks";

  const std::string text = slurp(entry);
  std::smatch exec;
  ASSERT_TRUE(std::regex_search(text, exec, std::regex("\nExec=([^\n]*)\n"))) << text;
  EXPECT_EQ(exec[1].str(), kPrefix + "/bin/Sweepora");
  EXPECT_NE(text.find("\nIcon=" + icon.stem().string() + "\n"), std::string::npos) << text;

  XServer x;
  ASSERT_NE(x.display(), "") << "Xvfb did not start";
  const std::string socketFolder = "/tmp/.X11-unix";
  fs::create_directories(stage_ / socketFolder.substr(1));
  SystemRoot root(stage_);
  root.bindOver(usrLocal_, "/usr/local");
  root.bindOver(socketFolder, socketFolder);
  SystemRoot::Result window;
  std::atomic<bool> ended = false;
  std::thread desktop([&] {
    window = root.run({exec[1].str()},
                      {"PATH=/usr/bin:/bin", "HOME=/home/nobody", "XDG_RUNTIME_DIR=/run/user/65534", "LANG=C.UTF-8",
                       "DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"},
                      kNobody, 240s);
    ended = true;
  });
  // Waits for the window of the class Sweepora to show (or the program to end
  // first), then ends it by cutting its connection to the X server.
  const std::regex windowOfTheClass("(0x[0-9a-f]+) \"[^\"]*\": \\(\"Sweepora\" \"Sweepora\"\\)");
  std::string windowId;
  bool sawWindow = false;
  const auto deadline = std::chrono::steady_clock::now() + 200s;
  while (!sawWindow && !ended && std::chrono::steady_clock::now() < deadline) {
    std::string tree;
    installtest::runProgram({"/usr/bin/xwininfo", "-display", x.display(), "-root", "-tree"}, {}, &tree);
    std::smatch id;
    if (std::regex_search(tree, id, windowOfTheClass)) {
      windowId = id[1].str();
      std::string state;
      installtest::runProgram({"/usr/bin/xwininfo", "-display", x.display(), "-id", windowId}, {}, &state);
      sawWindow = state.find("Map State: IsViewable") != std::string::npos;
    }
    if (!sawWindow) std::this_thread::sleep_for(200ms);
  }
  if (sawWindow) installtest::runProgram({"/usr/bin/xkill", "-display", x.display(), "-id", windowId}, {}, nullptr);
  desktop.join();
  EXPECT_TRUE(sawWindow) << "no Sweepora window showed; the window said:\n" << window.error << window.output;
}

}  // namespace
