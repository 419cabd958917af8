// The whole privileged path as it runs for a user: an unprivileged client
// process asks the relay (which it starts itself) to delete a file it may not
// delete; the relay hands it to a root helper, which deletes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cleaning_support.h"
#include "platform/fs/url.h"
#include "platform/ipc/socket_activation.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::kNobody;

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void install(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms(0755));
}

TEST(RelayEndToEnd, UnprivilegedClientHasTheHelperDeleteAFile) {
  ASSERT_EQ(geteuid(), 0u) << "the end-to-end run needs root (it starts a root helper and drops to nobody)";

  // The application folder: root's, 0755, holding the relay the helper
  // serves and the helper itself.
  const fs::path app = SWEEPORA_E2E_FOLDER;
  fs::remove_all(app);
  fs::create_directories(app);
  fs::permissions(app, fs::perms(0755));
  const fs::path relay = app / "com.Vorstane.Sweepora.XPCService";
  install(SWEEPORA_RELAY_TEST_BUILD_PATH, relay);
  install(SWEEPORA_E2E_HELPER, app / "com.Vorstane.Sweepora.HelperTool");

  testsupport::TempDir tmp;
  fs::permissions(tmp.path(), fs::perms(0755));
  const fs::path target = tmp.writeFile("locked/target file", "secret");  // nobody may not delete it
  const fs::path run = tmp.makeDir("run");
  ASSERT_EQ(chown(run.c_str(), kNobody, kNobody), 0);
  fs::permissions(run, fs::perms(0700));
  tmp.makeDir("helper");
  fs::permissions(tmp.path() / "helper", fs::perms(0755));
  const std::string helperSocket = (tmp.path() / "helper/socket").string();
  std::string error;
  auto listening = platform::bindListeningSocket(helperSocket, &error);
  ASSERT_TRUE(listening.valid()) << error;

  const fs::path helperLog = tmp.path() / "helper.log";
  const fs::path clientLog = tmp.path() / "client.log";
  pid_t helper = cleaningtest::spawnProcess({(app / "com.Vorstane.Sweepora.HelperTool").string()}, {},
                                            helperLog.string(), listening.get());
  ASSERT_GT(helper, 0);
  listening.reset();

  const std::string url = platform::Url::fileURLWithPath(target.string()).absoluteString();
  pid_t client = cleaningtest::spawnProcess(
      {SWEEPORA_E2E_CLIENT, relay.string(), url},
      {"XDG_RUNTIME_DIR=" + run.string(), "SWEEPORA_RELAY_TEST_HELPER_SOCKET=" + helperSocket}, clientLog.string(),
      -1, kNobody);
  ASSERT_GT(client, 0);
  int status = cleaningtest::waitForExit(client, std::chrono::seconds(60));

  EXPECT_EQ(status, 0) << "client:\n" << slurp(clientLog) << "\nhelper:\n" << slurp(helperLog);
  EXPECT_FALSE(fs::exists(target));
  // The test build ends 3 s after its last request; no need to wait for it.
  kill(helper, SIGTERM);
  cleaningtest::waitForExit(helper, std::chrono::seconds(10));
  fs::remove_all(app);
}

}  // namespace
