#include "platform/privilege/helper_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "protocol/helper_protocol.h"
#include "relay/helper_installer.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace install = platform::helper_install;

TEST(HelperInstall, PkexecOutcomesMapToInstallErrorCodes) {
  struct Case {
    int status;
    const char* output;
    const char* code;
  } cases[] = {
      {0, "", ""},
      {10, "", "1000"},
      {11, "", "1001"},
      {12, "", "1010"},
      {126, "", "1021"},
      {127, "Error executing command as another user: Not authorized\n", "1020"},
      {127, "Error executing command as another user: No authentication agent found.\n", "1022"},
      {127, "Error getting authority: Error initializing authority: Could not connect\n", "1022"},
      {1, "", "1023"},
      {-1, "", "1023"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(install::installErrorCode(c.status, c.output), c.code);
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
