// The helper's self-uninstall, against a temporary system root and a fake
// service manager: the real systemctl is never run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "helper/helper.h"
#include "support/helper_info_plist.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLabel[] = "com.Vorstane.Sweepora.HelperTool";

// Records each call with what was still installed at that moment.
class FakeServiceManager final : public helper::ServiceManager {
 public:
  explicit FakeServiceManager(fs::path root) : root_(std::move(root)) {}
  // Only records the call and leaves the files alone, so whatever disappears between two calls was
  // removed by the helper.
  bool disableNow(const std::string& unit) override {
    calls.push_back("disable " + unit + " [" + installed() + "]");
    return !failDisable;
  }
  bool reload() override {
    calls.push_back("reload [" + installed() + "]");
    return true;
  }
  // Lists what exists in a fixed order, with a space after each unit suffix, so a full
  // installation reads ".socket .service executable" and an empty one reads "".
  std::string installed() const {
    std::string present;
    for (const char* name : {".socket", ".service"})
      if (fs::exists(root_ / "etc/systemd/system" / (std::string(kLabel) + name))) present += std::string(name) + " ";
    if (fs::exists(root_ / "Library/PrivilegedHelperTools" / kLabel)) present += "executable";
    return present;
  }

  std::vector<std::string> calls;
  bool failDisable = false;

 private:
  fs::path root_;
};

// Starts each test from a full installation in a temporary root: both unit files and the
// executable. Tests then remove a piece or make the manager fail before calling uninstall().
class Uninstall : public testing::Test {
 protected:
  // Uses system_.root(), so system_ must stay declared before manager_: members are initialised in
  // the order of their declaration.
  Uninstall() : manager_(std::make_shared<FakeServiceManager>(system_.root())) {
    for (const char* name : {".socket", ".service"})
      writeFile(system_.root() / "etc/systemd/system" / (std::string(kLabel) + name));
    writeFile(system_.root() / "Library/PrivilegedHelperTools" / kLabel);
  }
  // The contents don't matter here, because installed() looks only at whether a file exists.
  static void writeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  // Standard output of one uninstall.
  std::string uninstall() {
    // The helper gets an empty descriptor, since no client connects; the manager is shared, so its
    // recorded calls can be read after the helper is gone.
    helper::Helper helper(platform::UniqueFd(), {testsupport::kHelperInfoPlist}, nullptr, manager_);
    testing::internal::CaptureStdout();
    helper.uninstall();
    return testing::internal::GetCapturedStdout();
  }

  testsupport::FakeSystem system_;
  std::shared_ptr<FakeServiceManager> manager_;
};

}  // namespace

TEST_F(Uninstall, DisablesTheSocketThenRemovesTheDefinitionBeforeTheExecutable) {
  EXPECT_EQ(uninstall(), "");
  // The bracketed states prove the order: everything is present when the socket is disabled, and
  // both unit files are gone but the executable is still there at the reload.
  EXPECT_EQ(manager_->calls, (std::vector<std::string>{
                                 "disable com.Vorstane.Sweepora.HelperTool.socket [.socket .service executable]",
                                 "reload [executable]",
                             }));
  EXPECT_EQ(manager_->installed(), "");
}

TEST_F(Uninstall, StopsAtTheFirstFailureWithItsLine) {
  // With the service file missing, the socket file still goes, then the failure ends the run
  // before the reload and before the executable is touched.
  fs::remove(system_.root() / "etc/systemd/system" / (std::string(kLabel) + ".service"));
  EXPECT_EQ(uninstall(), "error in uninstalling helper tool\n");
  EXPECT_EQ(manager_->calls.size(), 1u) << "no reload after a failure";
  EXPECT_EQ(manager_->installed(), "executable");
}

TEST_F(Uninstall, ASocketThatCannotBeDisabledKeepsEverything) {
  // Disabling comes first, so its failure leaves all three files in place and a later attempt can
  // start over.
  manager_->failDisable = true;
  EXPECT_EQ(uninstall(), "error in uninstalling helper tool\n");
  EXPECT_EQ(manager_->installed(), ".socket .service executable");
}

TEST_F(Uninstall, AnExecutableAlreadyGoneIsReportedAfterTheDefinitionWent) {
  // The executable is the last step, so both unit files are gone and the disable and reload calls
  // are already made when its absence is reported.
  fs::remove(system_.root() / "Library/PrivilegedHelperTools" / kLabel);
  EXPECT_EQ(uninstall(), "error in uninstalling helper tool\n");
  EXPECT_EQ(manager_->installed(), "");
  EXPECT_EQ(manager_->calls.size(), 2u);
}

// The product's service manager runs the program it names directly: the
// arguments arrive as given, with no shell in between.
TEST(SystemctlServiceManager, RunsTheProgramWithExactArgumentsAndReadsItsStatus) {
  testsupport::TempDir dir;
  // The script appends each argument in brackets to a file beside itself, so argument boundaries
  // show, and exits with 1 only for daemon-reload, which gives one success and one failure to tell
  // apart.
  auto fake = dir.writeFile("systemctl", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> \"$0.calls\"\n"
                                         "[ \"$1\" = daemon-reload ] && exit 1\nexit 0\n");
  fs::permissions(fake, fs::perms(0755));
  helper::SystemctlServiceManager manager(fake.string());
  // A shell would split this name at the semicolon and expand $(x); arriving as one bracketed line
  // shows neither happened. The -- before it keeps a unit name that starts with a dash from being
  // read as an option.
  EXPECT_TRUE(manager.disableNow("odd; name $(x).socket"));
  EXPECT_FALSE(manager.reload());
  std::ifstream calls(fake.string() + ".calls");
  std::string text((std::istreambuf_iterator<char>(calls)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[disable]\n[--now]\n[--]\n[odd; name $(x).socket]\n[daemon-reload]\n");
}
