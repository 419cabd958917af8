#include "platform/privilege/helper_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cleaning/install_error.h"
#include "protocol/helper_protocol.h"
#include "relay/helper_installer.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace install = platform::helper_install;
using cleaning::HelperFailure;

// What pkexec says when it gives up, as the user reads it.
TEST(HelperInstall, PkexecOutcomesReadAsTheirReason) {
  struct Case {
    int status;
    const char* output;
    const char* code;
    HelperFailure reason;
  } cases[] = {
      {0, "", "", HelperFailure::failed},
      {10, "", "1000", HelperFailure::helperMissing},
      {11, "", "1001", HelperFailure::helperMissing},
      {12, "", "1010", HelperFailure::failed},
      {13, "", "1011", HelperFailure::noServiceManager},
      {126, "Error executing command as another user: Request dismissed\n", "1021", HelperFailure::cancelled},
      {127, "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n", "1020",
       HelperFailure::notAuthorized},
      {127, "Error executing command as another user: No authentication agent found.\n", "1022",
       HelperFailure::noAgent},
      // pkexec's own agent wants a terminal, which the relay has not.
      {127,
       "Error creating textual authentication agent: Error opening current controlling terminal for the process "
       "(`/dev/tty'): No such device or address\n",
       "1022", HelperFailure::noAgent},
      {127, "Refusing to render service to dead parents.\n", "1022", HelperFailure::noAgent},
      // No polkit to ask: no system bus, no polkitd on it, polkitd failing.
      {127, "Error getting authority: Error initializing authority: Could not connect: No such file or directory\n",
       "1023", HelperFailure::unavailable},
      {127,
       "Error getting authority: Error initializing authority: Error calling StartServiceByName for "
       "org.freedesktop.PolicyKit1: The name org.freedesktop.PolicyKit1 was not provided by any .service files\n",
       "1023", HelperFailure::unavailable},
      {127,
       "Error checking for authorization org.freedesktop.policykit.exec: GDBus.Error:org.freedesktop.PolicyKit1.Error."
       "Failed: Action org.freedesktop.policykit.exec is not registered\n",
       "1023", HelperFailure::unavailable},
      {127, "pkexec must be setuid root\n", "1023", HelperFailure::unavailable},
      {127, "Cannot run program /opt/x: No such file or directory\n", "1020", HelperFailure::notAuthorized},
      // pkexec missing, or killed.
      {-1, "", "1023", HelperFailure::unavailable},
      {1, "", "1023", HelperFailure::unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.output);
    const std::string code = install::installErrorCode(c.status, c.output);
    EXPECT_EQ(code, c.code);
    if (!code.empty()) {
      EXPECT_EQ(cleaning::helperFailureOf(code), c.reason);
    }
  }
  EXPECT_STREQ(install::kActionId, helper::kAuthorizationAction);
}

TEST(HelperInstall, VersionsCompareByNumber) {
  EXPECT_TRUE(install::isOlderVersion("1.0", "1.2"));
  EXPECT_TRUE(install::isOlderVersion("1.2", "1.10"));
  EXPECT_FALSE(install::isOlderVersion("1.0", "1"));
  EXPECT_FALSE(install::isOlderVersion("2.0", "1.9.9"));
  EXPECT_EQ(install::helperVersion(SWEEPORA_E2E_HELPER), "1.0");
  EXPECT_EQ(install::helperVersion(SWEEPORA_RELAY_TEST_BUILD_PATH), std::nullopt);
}

// The root side of an install, against a temporary system root.
TEST(HelperInstall, CopiesOnlyFromARootOwnedFolder) {
  ASSERT_EQ(geteuid(), 0u) << "needs root: the install step runs as root";
  testsupport::FakeSystem system;
  system.dir().makeDir("root/run/systemd/system");
  const fs::path app = system.dir().makeDir("app");
  fs::permissions(app, fs::perms(0755));
  fs::copy_file(SWEEPORA_E2E_HELPER, app / install::kLabel);
  fs::permissions(app / install::kLabel, fs::perms(0755));
  const fs::path relay = system.dir().writeFile("app/relay", "#!");
  fs::permissions(relay, fs::perms(0755));
  auto locations = install::Locations::forApplicationFolder(app.string());

  std::vector<std::vector<std::string>> commands;
  auto systemctl = [&commands](const std::vector<std::string>& arguments) {
    commands.push_back(arguments);
    return true;
  };

  fs::permissions(app, fs::perms(0775));
  EXPECT_EQ(install::installHelperTool(locations, relay.string(), systemctl), install::Status::bundleUnsafe);
  fs::permissions(app, fs::perms(0755));
  fs::permissions(app / install::kLabel, fs::perms(0757));
  EXPECT_EQ(install::installHelperTool(locations, relay.string(), systemctl), install::Status::bundleUnsafe);
  fs::permissions(app / install::kLabel, fs::perms(0755));
  EXPECT_TRUE(commands.empty());
  EXPECT_FALSE(install::isInstalledAndCurrent(locations));

  ASSERT_EQ(install::installHelperTool(locations, relay.string(), systemctl), install::Status::ok);
  struct stat info {};
  ASSERT_EQ(lstat(locations.installedHelper.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(install::helperVersion(locations.installedHelper), "1.0");
  std::ifstream service(locations.serviceUnit);
  std::string text((std::istreambuf_iterator<char>(service)), {});
  EXPECT_NE(text.find("ExecStart=" + locations.installedHelper + "\n"), std::string::npos);
  // Uninstall stops the socket from inside the service: that stop must not reach the service.
  EXPECT_EQ(text.find("Requires="), std::string::npos);
  EXPECT_TRUE(fs::exists(locations.socketUnit));
  EXPECT_TRUE(fs::exists(locations.policy));
  EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{
                          {"daemon-reload"}, {"enable", "--now", "com.Vorstane.Sweepora.HelperTool.socket"}}));
  EXPECT_TRUE(install::isInstalledAndCurrent(locations));

  fs::remove(app / install::kLabel);
  EXPECT_EQ(install::checkBundledHelper(locations, relay.string()), install::Status::bundleMissing);
}

// The install step on a fake system whose systemd steps the test scripts:
// whatever fails, the system is left as it was before.
class InstallStep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(geteuid(), 0u) << "the install step runs as root: run the cleaning tests as root";
    const fs::path app = system_.dir().makeDir("app");
    fs::permissions(app, fs::perms(0755));
    fs::copy_file(SWEEPORA_E2E_HELPER, app / install::kLabel);
    fs::permissions(app / install::kLabel, fs::perms(0755));
    relay_ = system_.dir().writeFile("app/relay", "#!");
    fs::permissions(relay_, fs::perms(0755));
    locations_ = install::Locations::forApplicationFolder(app.string());
    system_.dir().makeDir("root/run/systemd/system");
  }

  // Runs the install with systemctl failing at the command that starts with
  // `failAt` ("" for none).
  install::Status run(const std::string& failAt = "") {
    return install::installHelperTool(locations_, relay_.string(), [this, failAt](const auto& arguments) {
      calls_.push_back(arguments);
      return failAt.empty() || arguments.front() != failAt;
    });
  }

  // Every file below the fake root, with its size and a hash of its content
  // (folders end in "/").
  std::map<std::string, std::string> rootFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(system_.root())) {
      const std::string relative = fs::relative(entry.path(), system_.root()).string();
      if (!entry.is_regular_file()) {
        files[relative + "/"] = "";
        continue;
      }
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), {});
      files[relative] = std::to_string(content.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(content));
    }
    return files;
  }

  testsupport::FakeSystem system_;
  fs::path relay_;
  install::Locations locations_;
  std::vector<std::vector<std::string>> calls_;
};

TEST_F(InstallStep, WithoutSystemdNothingIsWrittenAndNothingRun) {
  fs::remove_all(system_.root() / "run/systemd");
  const auto before = rootFiles();
  EXPECT_EQ(run(), install::Status::noServiceManager);
  EXPECT_EQ(rootFiles(), before);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(InstallStep, AFailingStepTakesEveryFileBack) {
  const std::string socket = std::string(install::kLabel) + ".socket";
  using Calls = std::vector<std::vector<std::string>>;
  const struct {
    const char* name;
    bool earlierInstall;
    std::string failAt;
    Calls calls;
  } cases[] = {
      {"first install, reload fails", false, "daemon-reload", {{"daemon-reload"}, {"daemon-reload"}}},
      {"first install, start fails", false, "enable",
       {{"daemon-reload"}, {"enable", "--now", socket}, {"disable", socket}, {"daemon-reload"}}},
      // An update that fails keeps the earlier install, enabled as it was.
      {"update, start fails", true, "enable", {{"daemon-reload"}, {"enable", "--now", socket}, {"daemon-reload"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(system_.root() / "Library");
    fs::remove_all(system_.root() / "etc");
    fs::remove_all(system_.root() / "usr");
    if (c.earlierInstall) {
      ASSERT_EQ(run(), install::Status::ok);
      for (const auto* path : {&locations_.installedHelper, &locations_.serviceUnit, &locations_.socketUnit,
                               &locations_.policy})
        std::ofstream(*path, std::ios::app) << "# earlier\n";
    }
    const auto before = rootFiles();
    calls_.clear();
    EXPECT_EQ(run(c.failAt), install::Status::installFailed);
    EXPECT_EQ(rootFiles(), before);
    EXPECT_EQ(calls_, c.calls);
  }
}

// The relay asks pkexec only where the install can work: with no systemd the
// user hears why at once (pkexec here is missing: reaching it would read as
// polkit unavailable).
TEST_F(InstallStep, TheRelayAsksPkexecOnlyWhereSystemdRuns) {
  const struct {
    const char* name;
    bool systemd;
    const char* code;
  } cases[] = {
      {"no systemd", false, "1011"},
      {"systemd", true, "1023"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(system_.root() / "run/systemd");
    if (c.systemd) system_.dir().makeDir("root/run/systemd/system");
    relay::PkexecHelperInstaller installer(relay_.string(), "/nonexistent/pkexec");
    EXPECT_EQ(installer.ensureInstalled(), std::optional<std::string>(c.code));
  }
}

// A helper installed for another copy (this one serves the relay of the
// end-to-end folder, not the fixture's) refuses this relay: the relay says
// which copy is in the way before anyone is asked for a password, and never
// replaces it. A helper that is not root's is nobody's and is replaced
// (reaching the missing pkexec reads as polkit unavailable).
TEST_F(InstallStep, AHelperOfAnotherCopyIsNamedNotReplaced) {
  ASSERT_EQ(run(), install::Status::ok);
  const std::string otherCopy = fs::path(SWEEPORA_E2E_FOLDER).parent_path().string();
  const struct {
    const char* name;
    uid_t owner;
    const char* code;
  } cases[] = {
      {"root's helper of another copy", 0, "1012"},
      {"a helper root does not own", 65534, "1023"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chown(locations_.installedHelper.c_str(), c.owner, 0), 0);
    ::chmod(locations_.installedHelper.c_str(), 0755);
    const auto before = rootFiles();
    relay::PkexecHelperInstaller installer(relay_.string(), "/nonexistent/pkexec");
    const auto code = installer.ensureInstalled();
    ASSERT_TRUE(code);
    EXPECT_EQ(cleaning::helperFailureOf(*code), cleaning::helperFailureOf(c.code)) << *code;
    EXPECT_EQ(rootFiles(), before);
    if (c.owner != 0) continue;
    EXPECT_EQ(*code, "1012:" + otherCopy);
    EXPECT_EQ(cleaning::helperFailureMessage(*code),
              std::string(cleaning::helperFailureText(HelperFailure::otherCopysHelper)) + "\nSWEEPORA_PREFIX=" +
                  otherCopy + " scripts/uninstall");
  }
}

// A file that cannot be placed (here the policy, whose folder is a file)
// takes the ones placed before it back, before systemd hears of any.
TEST_F(InstallStep, AFileThatCannotBePlacedTakesTheOthersBack) {
  system_.dir().writeFile("root/usr/share/polkit-1/actions", "not a folder");
  const auto before = rootFiles();
  EXPECT_EQ(run(), install::Status::installFailed);
  EXPECT_EQ(rootFiles(), before);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace

namespace {

// A relay run from a folder its user owns (a build tree) never asks for a
// password: the install ends with 1001 before pkexec runs.
TEST(HelperInstall, UserOwnedApplicationFolderIsRefused) {
  testsupport::TempDir tmp;
  const fs::path app = tmp.makeDir("build/libexec");
  fs::copy_file(SWEEPORA_E2E_HELPER, app / install::kLabel);
  const fs::path relay = tmp.writeFile("build/libexec/com.Vorstane.Sweepora.XPCService", "#!");
  if (geteuid() == 0) {
    for (const auto& path : {app, app / install::kLabel, relay}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  relay::PkexecHelperInstaller installer(relay.string(), "/nonexistent/pkexec");
  EXPECT_EQ(installer.ensureInstalled(), std::optional<std::string>("1001"));
  fs::remove(app / install::kLabel);
  EXPECT_EQ(installer.ensureInstalled(), std::optional<std::string>("1000"));
}

}  // namespace
